// Cuts the lines of the input sources into answers by the command line's
// rules: a blank or a line break ends an answer (only a line break where a
// string request allows blanks), an empty answer is Enter, "^C" cancels,
// "(...)" is an AutoLISP expression (over several lines if its parentheses
// say so), a line starting with ";" is a comment and a line starting with
// "DLG " is an action for a dialog.
#pragma once

#include "platform/cad/ed/InputSource.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cad::ed {

enum class AnswerKind {
    Text,
    /// An empty answer.
    Enter,
    /// "^C" (any letter case).
    Cancel,
    /// An AutoLISP expression; text holds it whole. "!name" gives the
    /// expression "name".
    Lisp,
    /// A whole "DLG ..." line; text holds it without the line break.
    Dialog,
    /// An entity name handed over by `(command)`.
    Entity,
    /// A selection set handed over by `(command)`.
    SelectionSet,
    /// Every source is exhausted.
    End,
    /// In answers handed over by `(command)`: the next answer comes from
    /// the user (the script or the terminal) instead (AutoLISP's PAUSE).
    Pause,
};

struct Answer {
    AnswerKind kind = AnswerKind::End;
    std::string text;
    /// The two words of an entity or selection-set name.
    std::int64_t name[2] = {0, 0};
    /// Where it came from.
    SourceKind source = SourceKind::Terminal;
    Echo echo = Echo::None;
    /// The answer was the last of its line (the user pressed Enter after it).
    bool endsLine = false;
};

/// How an answer ends.
enum class AnswerEnd {
    /// At a blank or a line break.
    Blank,
    /// At a line break only (a string request that allows blanks).
    LineBreak,
};

class InputReader {
public:
    /// Adds a source after those already queued (the `-b` scripts in order).
    void appendSource(std::unique_ptr<InputSource> source);
    /// Reads a source before the rest of the current one (a script started
    /// by a command); the current one resumes after it.
    void pushSource(std::unique_ptr<InputSource> source);
    /// Answers handed over by `(command ...)`, read before any source.
    void pushAnswers(std::vector<Answer> answers);
    std::size_t pendingAnswers() const { return m_answers.size(); }
    /// Whether the next answer is there already (handed over, or left on
    /// the line being read), so that reading it waits for no source.
    bool hasBufferedAnswer() const {
        return !m_answers.empty() || (m_haveLine && m_pos < m_line.size());
    }

    Answer next(AnswerEnd end = AnswerEnd::Blank);
    /// The rest of the current line, or the next line: a dialog backend
    /// reads its actions this way. nullopt at the end of all input.
    std::optional<std::string> nextLine();

    /// The kind of the source the next answer comes from (Terminal when
    /// there is none). Pushed answers count as the source below them.
    SourceKind currentKind() const;
    bool hasSource() const { return !m_sources.empty(); }
    /// Drops everything of the current source (a cancelled script).
    void dropCurrentSource();
    /// Whether the next answer is a "^C" already there (handed over, left
    /// on the current line, or a line the source has ready): then it is
    /// taken and true returned. Never waits for input; any other answer
    /// stays where it is. Long work (a plot) asks this to be stopped.
    bool takePendingCancel();

private:
    bool fillLine();
    Answer readLisp(Answer answer);

    std::deque<std::unique_ptr<InputSource>> m_sources;
    std::deque<Answer> m_answers;
    std::string m_line;
    std::size_t m_pos = 0;
    bool m_haveLine = false;
};

} // namespace cad::ed
