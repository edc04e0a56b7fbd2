// A result-buffer chain that the host handed out, released when the holder
// goes out of scope.
#pragma once

#include "host/acrx.h"

namespace brqldr {

class ResultChain {
public:
    explicit ResultChain(resbuf* chain) : m_chain(chain) {}
    ~ResultChain() { acutRelRb(m_chain); }
    ResultChain(const ResultChain&) = delete;
    ResultChain& operator=(const ResultChain&) = delete;

    const resbuf* get() const { return m_chain; }
    explicit operator bool() const { return m_chain != nullptr; }

private:
    resbuf* m_chain;
};

} // namespace brqldr
