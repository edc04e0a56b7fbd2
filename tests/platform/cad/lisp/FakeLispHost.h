// A LISP host for tests: records what the LISP asks of it and answers from
// tables the test fills.
#pragma once

#include "platform/cad/lisp/LispHost.h"
#include "platform/cad/lisp/Printer.h"

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace lisp_test {

using namespace cad::lisp;

// Implements the host interface on public containers, so a test fills the answers before an
// evaluation and inspects the recorded calls after it. Variables, handles, files and loadable
// names are looked up by exact key, while string and point answers are queues consumed from the
// front. A selection passes from selectionMembers into a numbered entry of sets, where ssLength
// and ssName find it until ssFree removes it. Entity walking and entity data are not modelled:
// entNext and entGet answer nothing.
class FakeLispHost : public LispHost {
public:
    void write(std::string_view text) override { output += text; }

    std::optional<Value> getVar(std::string_view name) override {
        auto found = variables.find(std::string(name));
        if (found == variables.end())
            return std::nullopt;
        return found->second;
    }
    HostStatus setVar(std::string_view name, const Value& value) override {
        // A variable must already be in the table to be set, so a test has to seed it first. A
        // refusal leaves the table unchanged.
        if (readOnly.count(std::string(name)) || !variables.count(std::string(name)))
            return HostStatus::Failed;
        variables[std::string(name)] = value;
        return HostStatus::Ok;
    }

    HostStatus command(std::span<const Value> tokens) override {
        std::string line;
        // Prin1 keeps the quotes, so an empty string token shows up as "" and still counts as text
        // for the separator. With no tokens at all an empty line is recorded.
        for (const Value& token : tokens)
            line += (line.empty() ? "" : " ") + printValue(token, PrintStyle::Prin1);
        commands.push_back(line);
        return commandStatus;
    }

    std::optional<NamePair> entLast() override { return lastEntity; }
    std::optional<NamePair> entNext(std::optional<NamePair>) override { return std::nullopt; }
    std::optional<NamePair> handEnt(std::string_view handle) override {
        auto found = handles.find(std::string(handle));
        if (found == handles.end())
            return std::nullopt;
        return found->second;
    }
    std::optional<Value> entGet(NamePair) override { return std::nullopt; }

    std::optional<NamePair> ssGet(const SelectionRequest& request) override {
        requests.push_back(request);
        // The request is already recorded here, so a test can check it even when nothing is
        // selected. No set number is used up in this case.
        if (selectionMembers.empty())
            return std::nullopt;
        // Numbers start at 1 and are not reused after a free, so a name kept from a freed set
        // finds nothing.
        NamePair set{nextSet++, 0};
        sets[set] = selectionMembers;
        return set;
    }
    std::optional<std::int64_t> ssLength(NamePair set) override {
        auto found = sets.find(set);
        if (found == sets.end())
            return std::nullopt;
        return static_cast<std::int64_t>(found->second.size());
    }
    std::optional<NamePair> ssName(NamePair set, std::int64_t index) override {
        auto found = sets.find(set);
        // With two members, indexes 0 and 1 give names and 2 gives none.
        if (found == sets.end() || index >= static_cast<std::int64_t>(found->second.size()))
            return std::nullopt;
        return found->second[static_cast<std::size_t>(index)];
    }
    void ssFree(NamePair set) override {
        // Recorded before the erase and without checking that the set exists, so freeing the same
        // set twice leaves two entries.
        freed.push_back(set);
        sets.erase(set);
    }

    HostStatus arxLoad(std::string_view name) override {
        // Failed attempts are recorded too.
        loaded.push_back(std::string(name));
        return loadable.count(std::string(name)) ? HostStatus::Ok : HostStatus::Failed;
    }
    HostStatus arxUnload(std::string_view name) override {
        // Unloading looks only at loadable, not at whether the name was loaded before.
        unloaded.push_back(std::string(name));
        return loadable.count(std::string(name)) ? HostStatus::Ok : HostStatus::Failed;
    }

    std::optional<std::string> findFile(std::string_view name) override {
        auto found = files.find(std::string(name));
        if (found == files.end())
            return std::nullopt;
        return found->second;
    }

    std::optional<std::string> findCodeFile(std::string_view name) override {
        // No extension is added: a test that loads "util" has to register "util.lsp".
        return findFile(name);
    }

    StringInput getString(std::string_view prompt, Blanks blanks) override {
        // The suffix lets one comparison check both the prompt and the flag: "Title: " with blanks
        // allowed becomes "Title:  [blanks]", with two spaces.
        prompts.push_back(std::string(prompt) + (blanks == Blanks::Allowed ? " [blanks]" : ""));
        // Running out of answers acts as a cancel by the user, so one question too many ends the
        // evaluation with an error instead of waiting.
        if (stringAnswers.empty())
            return {InputStatus::Cancelled, {}};
        StringInput answer = stringAnswers.front();
        stringAnswers.pop_front();
        return answer;
    }
    PointInput getPoint(const std::optional<Point>& base, std::string_view prompt) override {
        // Only the presence of a base point is recorded, not its coordinates.
        prompts.push_back(std::string(prompt) + (base ? " [base]" : ""));
        if (pointAnswers.empty())
            return {InputStatus::Cancelled, {}};
        PointInput answer = pointAnswers.front();
        pointAnswers.pop_front();
        return answer;
    }

    std::string output;
    std::map<std::string, Value> variables;
    std::set<std::string> readOnly;
    std::vector<std::string> commands;
    // Returned for each command after it has been recorded, until the test changes it.
    HostStatus commandStatus = HostStatus::Ok;
    std::optional<NamePair> lastEntity;
    std::map<std::string, NamePair> handles;
    std::vector<SelectionRequest> requests;
    std::vector<NamePair> selectionMembers;
    std::map<NamePair, std::vector<NamePair>> sets;
    std::vector<NamePair> freed;
    std::int64_t nextSet = 1;
    std::set<std::string> loadable;
    std::vector<std::string> loaded;
    std::vector<std::string> unloaded;
    std::map<std::string, std::string> files;
    std::vector<std::string> prompts;
    std::deque<StringInput> stringAnswers;
    std::deque<PointInput> pointAnswers;
};

} // namespace lisp_test
