// Runs a helper program (jet_probe, jetscript) as a separate process for a
// test, optionally as an unprivileged user, and reads what it prints to
// standard output and standard error, line by line.
#pragma once

#include <string>
#include <vector>

namespace jet_test {

enum class ProbeUser { Same, Unprivileged };

class ProbeProcess {
public:
    /// Starts `program` (built beside the tests) with `args`. With
    /// ProbeUser::Unprivileged and a test running as root, it runs as the
    /// user "nobody" (65534), for whom file permissions hold.
    ProbeProcess(const std::string& program, const std::vector<std::string>& args,
                 ProbeUser user = ProbeUser::Same);
    ~ProbeProcess();
    ProbeProcess(const ProbeProcess&) = delete;
    ProbeProcess& operator=(const ProbeProcess&) = delete;

    /// The next line the probe prints, without its line break; empty at end.
    std::string readLine();
    /// True while the probe has not exited.
    bool running();
    /// Waits for the probe and returns its exit status (-1 when it died of a signal).
    int wait();

private:
    int m_pid = -1;
    int m_output = -1;
    std::string m_buffer;
    int m_status = -1;
    bool m_exited = false;
};

} // namespace jet_test
