// Notifications around each top-level LISP evaluation that the host starts;
// the editor forwards them to its editor reactors.
#pragma once

#include <string>

namespace cad::lisp {

class LispObserver {
public:
    virtual ~LispObserver() = default;

    /// Before a top-level expression runs, with the first line of its source
    /// text, for example "(S::STARTUP)" or "(defun c:foo ()".
    virtual void lispWillStart(const std::string& firstLine) = 0;
    /// After every expression that `lispWillStart` announced, also after an
    /// error or a cancellation (which `lispCancelled` announces first), so an
    /// observer that pairs the two never stays in the started state.
    virtual void lispEnded() = 0;
    /// The expression ended with an error or was cancelled; `lispEnded`
    /// follows.
    virtual void lispCancelled() {}
};

} // namespace cad::lisp
