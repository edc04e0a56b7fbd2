// The editor's side of the AutoLISP interpreter: the host interface the
// interpreter calls (command line, system variables, `command`, entities,
// selection sets, applications, the file search, input) and the observer
// that turns top-level evaluations into lispWillStart / lispEnded for the
// editor reactors.
#pragma once

#include "platform/cad/lisp/LispHost.h"
#include "platform/cad/lisp/LispObserver.h"

#include <memory>

namespace cad::lisp {
class Interpreter;
}

namespace cad::ed {

class Editor;
struct Answer;

class LispBridge : public lisp::LispHost, public lisp::LispObserver {
public:
    explicit LispBridge(Editor& editor);
    ~LispBridge() override;

    lisp::Interpreter& interpreter() { return *m_interpreter; }
    /// From lispWillStart to lispEnded, so CMDACTIVE reads the AutoLISP bit
    /// inside both notifications too.
    bool isEvaluating() const;

    /// The answer a LISP value gives at a prompt: strings as typed text,
    /// numbers as text, lists of two or three numbers as a point, entity
    /// names and selection sets as themselves. False for nil and values
    /// with no answer form; `quiet` set for the void value (princ).
    static bool toAnswer(const lisp::Value& value, Answer& answer, bool& quiet);

    // lisp::LispHost
    void write(std::string_view text) override;
    std::optional<lisp::Value> getVar(std::string_view name) override;
    lisp::HostStatus setVar(std::string_view name, const lisp::Value& value) override;
    lisp::HostStatus command(std::span<const lisp::Value> tokens) override;
    std::optional<lisp::NamePair> entLast() override;
    std::optional<lisp::NamePair> entNext(std::optional<lisp::NamePair> after) override;
    std::optional<lisp::NamePair> handEnt(std::string_view handle) override;
    std::optional<lisp::Value> entGet(lisp::NamePair entity) override;
    std::optional<lisp::NamePair> ssGet(const lisp::SelectionRequest& request) override;
    std::optional<std::int64_t> ssLength(lisp::NamePair set) override;
    std::optional<lisp::NamePair> ssName(lisp::NamePair set, std::int64_t index) override;
    void ssFree(lisp::NamePair set) override;
    lisp::HostStatus arxLoad(std::string_view name) override;
    lisp::HostStatus arxUnload(std::string_view name) override;
    std::optional<std::string> findFile(std::string_view name) override;
    std::optional<std::string> findCodeFile(std::string_view name) override;
    lisp::StringInput getString(std::string_view prompt, lisp::Blanks blanks) override;
    lisp::PointInput getPoint(const std::optional<lisp::Point>& base,
                              std::string_view prompt) override;

    // lisp::LispObserver
    void lispWillStart(const std::string& firstLine) override;
    void lispEnded() override;
    void lispCancelled() override;

private:
    void defineHostFunctions();

    Editor& m_editor;
    std::unique_ptr<lisp::Interpreter> m_interpreter;
    int m_announced = 0;
};

} // namespace cad::ed
