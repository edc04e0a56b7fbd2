// Starting and reading the jet_probe helper process.
#include "tests/platform/jet/ProbeProcess.h"

#include <filesystem>
#include <grp.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace jet_test {

// Forks a child whose standard output and error share one pipe, and gives the parent the read end
// and the child's pid. readLine() blocks on that pipe, while running() and wait() reap the child
// and share m_exited and m_status, so the exit status is collected once and then remembered. A
// failed exec shows up as exit status 127, not as an exception.
ProbeProcess::ProbeProcess(const std::string& program, const std::vector<std::string>& args,
                           ProbeUser user) {
    // The helpers are built into the same folder as the test programs.
    std::string path =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / program).string();
    std::vector<std::string> all{path};
    all.insert(all.end(), args.begin(), args.end());
    // These pointers lead into the strings of `all`, which must not grow or change before execv.
    std::vector<char*> argv;
    for (std::string& arg : all)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        throw std::runtime_error("pipe failed");
    m_pid = ::fork();
    if (m_pid < 0)
        throw std::runtime_error("fork failed");
    if (m_pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::dup2(pipeEnds[1], STDERR_FILENO);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        if (user == ProbeUser::Unprivileged && ::geteuid() == 0) {
            // Groups go first and the user id last, because after setuid the process may no longer
            // change its groups.
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(126);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    m_output = pipeEnds[0];
}

ProbeProcess::~ProbeProcess() {
    // Waiting before closing keeps the read end open while the child may still write, which would
    // otherwise raise SIGPIPE in it.
    wait();
    if (m_output >= 0)
        ::close(m_output);
}

std::string ProbeProcess::readLine() {
    for (;;) {
        auto end = m_buffer.find('\n');
        if (end != std::string::npos) {
            std::string line = m_buffer.substr(0, end);
            m_buffer.erase(0, end + 1);
            return line;
        }
        // One read may bring several lines: from "ready\nok 5\n" this call returns "ready" and
        // m_buffer keeps "ok 5\n" for the next.
        char chunk[256];
        ssize_t got = ::read(m_output, chunk, sizeof chunk);
        if (got <= 0) {
            std::string rest = std::move(m_buffer);
            m_buffer.clear();
            return rest;
        }
        m_buffer.append(chunk, static_cast<std::size_t>(got));
    }
}

bool ProbeProcess::running() {
    if (m_exited)
        return false;
    int status = 0;
    pid_t done = ::waitpid(m_pid, &status, WNOHANG);
    if (done == m_pid) {
        m_exited = true;
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return !m_exited;
}

int ProbeProcess::wait() {
    if (!m_exited && m_pid > 0) {
        int status = 0;
        if (::waitpid(m_pid, &status, 0) == m_pid)
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        m_exited = true;
    }
    return m_status;
}

} // namespace jet_test
