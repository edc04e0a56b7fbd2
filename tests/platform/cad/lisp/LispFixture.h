// A fresh interpreter on a fake host for each test, and the result of an
// evaluation as text.
#pragma once

#include "tests/platform/cad/lisp/FakeLispHost.h"

#include "platform/cad/lisp/Interpreter.h"
#include "platform/cad/lisp/Printer.h"

#include <gtest/gtest.h>

namespace lisp_test {

/// "error: <message>" after a failure, else the value as prin1 writes it.
inline std::string resultText(const EvalResult& r) {
    if (r.status != EvalStatus::Ok)
        return "error: " + r.error;
    return printValue(r.value, PrintStyle::Prin1);
}

class LispFixture {
protected:
    std::string run(std::string_view text) { return resultText(lisp.evaluate(text)); }
    std::string valueOf(std::string_view name) {
        return printValue(lisp.value(name), PrintStyle::Prin1);
    }

    FakeLispHost host;
    Interpreter lisp{host};
};

} // namespace lisp_test
