// The tokenizer of the command line.
#include "platform/cad/ed/InputReader.h"

namespace cad::ed {

void InputReader::appendSource(std::unique_ptr<InputSource> source) {
    // Null sources are kept out of the queue, so the other methods can use its front after
    // checking only that it is not empty.
    if (source)
        m_sources.push_back(std::move(source));
}

void InputReader::pushSource(std::unique_ptr<InputSource> source) {
    if (!source)
        return;
    // The rest of the current line belongs to the source below; put it back
    // as a one-line source so nothing is lost.
    if (m_haveLine && m_pos < m_line.size() && !m_sources.empty()) {
        std::string rest = m_line.substr(m_pos);
        if (!rest.empty() && rest.back() == '\n')
            rest.pop_back();
        // The saved text takes over kind, echo and name, so its answers are treated as if the line
        // had never been interrupted.
        const InputSource& below = *m_sources.front();
        m_sources.push_front(
            std::make_unique<TextSource>(rest, below.kind(), below.echo(), below.name()));
    }
    // Forgetting the current line makes the next read go to the new source, which is pushed last
    // and so stands in front of the saved rest.
    m_haveLine = false;
    m_line.clear();
    m_pos = 0;
    m_sources.push_front(std::move(source));
}

void InputReader::pushAnswers(std::vector<Answer> answers) {
    // Pushing to the front in reverse keeps the order: for A, B it pushes B, then A, and both come
    // before answers already waiting.
    for (auto it = answers.rbegin(); it != answers.rend(); ++it)
        m_answers.push_front(std::move(*it));
}

SourceKind InputReader::currentKind() const {
    return m_sources.empty() ? SourceKind::Terminal : m_sources.front()->kind();
}

// The unread part of the line goes with its source, or it would still be answered from.
// Handed-over answers are kept.
void InputReader::dropCurrentSource() {
    if (!m_sources.empty())
        m_sources.pop_front();
    m_haveLine = false;
    m_line.clear();
    m_pos = 0;
}

// After true, m_pos is inside m_line and the front source is the one the line came from; next and
// readLisp rely on both. False means that all sources are used up.
bool InputReader::fillLine() {
    while (!m_haveLine || m_pos >= m_line.size()) {
        m_haveLine = false;
        if (m_sources.empty())
            return false;
        std::optional<std::string> line = m_sources.front()->readLine();
        if (!line) {
            m_sources.pop_front();
            continue;
        }
        // The added line break makes even an empty line one character long, so it is seen as an
        // unread line and yields an Enter.
        m_line = std::move(*line) + "\n";
        m_pos = 0;
        m_haveLine = true;
    }
    return true;
}

bool InputReader::takePendingCancel() {
    if (!m_answers.empty()) {
        // A handed-over answer comes before any line, so when it is not a cancel the sources are
        // not looked at.
        if (m_answers.front().kind != AnswerKind::Cancel)
            return false;
        m_answers.pop_front();
        return true;
    }
    if (!m_haveLine || m_pos >= m_line.size()) {
        // lineReady is asked first because readLine may wait for the user.
        if (m_sources.empty() || !m_sources.front()->lineReady())
            return false;
        std::optional<std::string> line = m_sources.front()->readLine();
        if (!line)
            return false; // the end: the next read moves on
        // The line becomes the current one, so if it is no cancel, next still finds it whole.
        m_line = std::move(*line) + "\n";
        m_pos = 0;
        m_haveLine = true;
    }
    // The character after "^C" must end the answer, as in next: "^Cx" is ordinary text. The line
    // break at the end of m_line makes a bare "^C" three characters long, enough for the test.
    const bool cancel = m_pos + 2 < m_line.size() && m_line[m_pos] == '^' &&
                        (m_line[m_pos + 1] == 'C' || m_line[m_pos + 1] == 'c') &&
                        (m_line[m_pos + 2] == ' ' || m_line[m_pos + 2] == '\t' ||
                         m_line[m_pos + 2] == '\n');
    if (cancel)
        m_pos += 3;
    return cancel;
}

std::optional<std::string> InputReader::nextLine() {
    if (!fillLine())
        return std::nullopt;
    std::string rest = m_line.substr(m_pos);
    if (!rest.empty() && rest.back() == '\n')
        rest.pop_back();
    // The line counts as used up, so the following read fetches a new one.
    m_pos = m_line.size();
    return rest;
}

// Expects m_pos on the opening parenthesis, and an answer whose kind, source and echo next has
// already set.
Answer InputReader::readLisp(Answer answer) {
    // From the '(' at m_pos to its balancing ')', across lines; strings and
    // comments do not count.
    std::string text;
    int depth = 0;
    bool inString = false;
    while (true) {
        if (m_pos >= m_line.size()) {
            m_haveLine = false;
            if (!fillLine()) {
                // Unbalanced at the end of the input: hand over what there is;
                // the reader of the LISP reports it.
                answer.text = text;
                return answer;
            }
        }
        char c = m_line[m_pos++];
        if (inString) {
            text += c;
            // The character after a backslash is copied unseen, so an escaped quote does not end
            // the string.
            if (c == '\\' && m_pos < m_line.size())
                text += m_line[m_pos++];
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == ';') {
            // A comment runs to the end of the line.
            m_pos = m_line.size() - 1;
            continue;
        }
        text += c;
        if (c == '"')
            inString = true;
        else if (c == '(')
            ++depth;
        else if (c == ')' && --depth == 0)
            break;
    }
    // One blank or line break right after the expression belongs to it; so
    // does the rest of its line when that is only a LISP comment.
    std::size_t rest = m_line.find_first_not_of(" \t", m_pos);
    // In "(+ 1 2) 5" the blank is skipped and "5" is the next answer; left in place, the blank
    // would be read as an extra Enter.
    if (rest != std::string::npos && m_line[rest] == ';')
        m_pos = m_line.size();
    else if (m_pos < m_line.size() &&
             (m_line[m_pos] == ' ' || m_line[m_pos] == '\t' || m_line[m_pos] == '\n'))
        ++m_pos;
    answer.endsLine = m_pos >= m_line.size();
    answer.text = text;
    return answer;
}

Answer InputReader::next(AnswerEnd end) {
    if (!m_answers.empty()) {
        Answer answer = std::move(m_answers.front());
        m_answers.pop_front();
        // A Pause is removed and the read falls through to the sources; the answers behind it wait
        // for the next call.
        if (answer.kind != AnswerKind::Pause)
            return answer;
    }
    while (true) {
        if (!fillLine())
            return Answer{};
        const InputSource& source = *m_sources.front();
        Answer answer;
        answer.source = source.kind();
        answer.echo = source.echo();
        // Comments and dialog lines are recognised only at the start of a line; further on, ";" is
        // ordinary text.
        if (m_pos == 0) {
            if (m_line.front() == ';') {
                m_pos = m_line.size();
                continue;
            }
            if (m_line.rfind("DLG ", 0) == 0 || m_line == "DLG\n") {
                answer.kind = AnswerKind::Dialog;
                answer.endsLine = true;
                answer.text = m_line.substr(0, m_line.size() - 1);
                m_pos = m_line.size();
                return answer;
            }
        }
        // Where blanks are allowed, a parenthesis is part of the string and starts no expression.
        if (end == AnswerEnd::Blank && m_line[m_pos] == '(') {
            answer.kind = AnswerKind::Lisp;
            return readLisp(std::move(answer));
        }
        std::size_t stop = m_pos;
        while (stop < m_line.size() && m_line[stop] != '\n' &&
               (end == AnswerEnd::LineBreak || (m_line[stop] != ' ' && m_line[stop] != '\t')))
            ++stop;
        std::string text = m_line.substr(m_pos, stop - m_pos);
        answer.endsLine = stop >= m_line.size() || m_line[stop] == '\n';
        // Steps over the one character that ended the answer. "A  B" with two blanks therefore
        // gives A, Enter, B.
        m_pos = stop + 1;
        if (text.empty()) {
            answer.kind = AnswerKind::Enter;
        } else if (text == "^C" || text == "^c") {
            answer.kind = AnswerKind::Cancel;
        } else if (text.size() > 1 && text.front() == '!' && end == AnswerEnd::Blank) {
            answer.kind = AnswerKind::Lisp;
            answer.text = text.substr(1);
        } else {
            answer.kind = AnswerKind::Text;
            answer.text = std::move(text);
        }
        return answer;
    }
}

} // namespace cad::ed
