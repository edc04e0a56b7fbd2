// The batch plot's parent (workers, hand-out, progress, summary) and worker.
#include "platform/cad/app/Publish.h"

#include "platform/cad/ed/AcEditorReactor.h"
#include "platform/cad/ed/CommandStack.h"
#include "platform/cad/ed/Editor.h"
#include "platform/cad/ed/InputSource.h"
#include "platform/cad/ed/Prompts.h"
#include "platform/cad/rx/adsdef.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <optional>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace cad::app {

namespace {

// --- The worker --------------------------------------------------------------

/// The outcome of each command the worker runs.
class CommandWatch : public AcEditorReactor {
public:
    // Cancelling and failing count alike. The runner tests only whether a name was stored, so an
    // unset value after a run means that neither was reported.
    void commandCancelled(const char* name) override { failed = std::string(name); }
    void commandFailed(const char* name) override { failed = std::string(name); }
    std::optional<std::string> failed;
};

/// An AutoLISP string of the text, so that a path with blanks is one answer.
std::string lispString(const std::string& text) {
    std::string out = "(strcat \"";
    for (char c : text) {
        // A bare quote would end the AutoLISP string early and a bare backslash would start an
        // escape, so each gets a backslash in front: a"b becomes (strcat "a\"b").
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\")";
}

/// What the command line said of a failure: its first line that is not a
/// prompt (the answers are not echoed), or the command's name when it said
/// nothing.
std::string reasonIn(const std::string& transcript, const std::string& command) {
    std::istringstream lines(transcript);
    std::string line;
    while (std::getline(lines, line)) {
        // rfind with position 0 tests only the start of the line, so a message that mentions
        // Command: further on is kept.
        if (line.empty() || line.rfind("Command:", 0) == 0)
            continue;
        // A line ending in a colon and a blank is taken for a prompt. From the lines "Enter name:
        // " and "File not found" the second is returned.
        if (line.size() >= 2 && line.compare(line.size() - 2, 2, ": ") == 0)
            continue;
        return line;
    }
    return command + " did not complete";
}

bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        // A pipe may take only part of the text, so the loop goes on from the first unsent byte.
        // An interrupted write is repeated; another error returns false with part of the text
        // possibly sent.
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

/// Reads one line (without its break) from the descriptor; nullopt at the end.
std::optional<std::string> readLine(int fd) {
    std::string line;
    char c = 0;
    for (;;) {
        // Reading one byte at a time takes nothing past the line break, so no buffer has to be
        // carried over to the next call.
        ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        // Errors count as the end too. A last line without a break is still returned, while an
        // empty line comes back as an empty string and not as nullopt.
        if (n <= 0)
            return line.empty() ? std::nullopt : std::optional<std::string>(line);
        if (c == '\n')
            return line;
        line += c;
    }
}

// --- The parent --------------------------------------------------------------

struct Worker {
    // Becomes -1 again once the process has been waited for, which marks the entry for removal
    // from the list.
    pid_t pid = -1;
    int jobs = -1;    ///< its standard input; -1 once closed
    int results = -1; ///< its result descriptor, read here
    // Result bytes received but not yet ended by a line break; one read may stop in the middle of
    // a line.
    std::string pending;
    int job = -1; ///< the drawing it works on, -1 when idle
};

void closeFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    // Setting -1 makes a second call harmless. Otherwise it could close a number the system has
    // since given to another worker's pipe.
    fd = -1;
}

/// Starts a worker of the host; false, with the reason, when it cannot.
bool startWorker(const fs::path& host, Worker& worker, std::string& why) {
    int jobs[2], results[2];
    // Index 0 is the read end and 1 the write end. Without close-on-exec, later workers would
    // inherit the write ends of earlier job pipes, and closing one in the parent would no longer
    // end that worker's input.
    if (::pipe2(jobs, O_CLOEXEC) != 0) {
        why = std::strerror(errno);
        return false;
    }
    if (::pipe2(results, O_CLOEXEC) != 0) {
        // The reason is taken before the close calls, which may change errno.
        why = std::strerror(errno);
        ::close(jobs[0]);
        ::close(jobs[1]);
        return false;
    }
    pid_t pid = ::fork();
    if (pid < 0) {
        why = std::strerror(errno);
        for (int fd : {jobs[0], jobs[1], results[0], results[1]})
            ::close(fd);
        return false;
    }
    if (pid == 0) {
        // The worker's command line goes nowhere; its results come on their
        // own descriptor. dup2 clears close-on-exec on the copies only.
        int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        // The child leaves through _exit so that it neither runs the parent's exit handlers nor
        // flushes its copied output buffers. The parent then reports "the worker ended with status
        // 127". Standard error stays shared with the parent.
        if (::dup2(jobs[0], STDIN_FILENO) < 0 || ::dup2(results[1], kPublishResultDescriptor) < 0 ||
            quiet < 0 || ::dup2(quiet, STDOUT_FILENO) < 0)
            ::_exit(127);
        std::string program = host.string();
        char* argv[] = {program.data(), const_cast<char*>("--ui"), const_cast<char*>("text"),
                        const_cast<char*>("--publish-worker"), nullptr};
        ::execv(program.c_str(), argv);
        ::_exit(127);
    }
    ::close(jobs[0]);
    ::close(results[1]);
    // The parent has closed its copy of the result pipe's write end. Otherwise reading would never
    // reach end of file after the worker dies.
    worker.pid = pid;
    worker.jobs = jobs[1];
    worker.results = results[0];
    return true;
}

// Expects a status filled in by waitpid for a process that has ended, by a signal or by its own
// exit.
std::string exitText(int status) {
    if (WIFSIGNALED(status))
        return "the worker stopped on signal " + std::to_string(WTERMSIG(status)) + " (" +
               strsignal(WTERMSIG(status)) + ")";
    return "the worker ended with status " + std::to_string(WEXITSTATUS(status));
}

std::string minutesAndSeconds(double seconds) {
    // Rounds to the nearest second before splitting, so 59.6 gives 1:00 and not 0:60. Minutes run
    // past 60: 3725 gives 62:05.
    long s = static_cast<long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

/// The progress line: a bar, drawings done, the rate and the time left.
void showProgress(std::size_t done, std::size_t total, double seconds) {
    constexpr int kWidth = 30;
    // Multiplying before dividing keeps the fraction: 5 of 12 gives 150 / 12 = 12 marks and 18
    // dots. An empty batch shows a full bar instead of dividing by zero.
    const int filled = total == 0 ? kWidth : static_cast<int>(kWidth * done / total);
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0.0;
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.append(static_cast<std::size_t>(kWidth - filled), '.');
    // With 10 of 40 done in 20 seconds the rate is 0.5, so the remaining 30 need 60 seconds, shown
    // as 1:00. Before the first drawing is done there is no rate to go by.
    std::string left =
        rate > 0 ? minutesAndSeconds(static_cast<double>(total - done) / rate) : "-:--";
    // The carriage return makes each call overwrite the last one; publish writes the final line
    // break.
    std::fprintf(stderr, "\rPublishing [%s] %zu/%zu  %.1f/s  %s left ", bar.c_str(), done, total,
                 rate, left.c_str());
    std::fflush(stderr);
}

} // namespace

std::vector<fs::path> plotFileNames(const std::vector<fs::path>& drawings,
                                    const fs::path& outputFolder) {
    std::map<std::string, int> used;
    std::vector<fs::path> names;
    names.reserve(drawings.size());
    for (const fs::path& drawing : drawings) {
        const std::string stem = drawing.stem().string();
        // A new stem starts at 0, so its first use gets no number: a/plan.dwg, b/plan.dwg and
        // c/site.dwg give plan.pdf, plan-2.pdf and site.pdf. The result keeps the order of the
        // drawings, and publish relies on equal indexes.
        int& n = used[stem];
        ++n;
        names.push_back(outputFolder /
                        (n == 1 ? stem + ".pdf" : stem + "-" + std::to_string(n) + ".pdf"));
    }
    return names;
}

void runPublishWorker(ed::Editor& editor) {
    std::string transcript;
    editor.setOutput([&transcript](std::string_view text) { transcript.append(text); });
    CommandWatch watch;
    editor.reactors().addReactor(&watch);
    // One step of a job; the reason of its failure, or nothing.
    auto step = [&](const std::string& command, const std::string& answers) {
        // Both are reset for each command, or a message or failure of an earlier one would be
        // reported again.
        transcript.clear();
        watch.failed.reset();
        // The command and its answers go in as one script text, one answer a line, so they must
        // match the command's prompts in number and order.
        editor.input().appendSource(std::make_unique<ed::TextSource>(
            command + "\n" + answers, ed::SourceKind::Script, ed::Echo::None, "publish"));
        editor.run();
        // The reactor alone decides failure; text printed by a command that completed is ignored.
        return watch.failed ? std::optional<std::string>(reasonIn(transcript, command))
                            : std::nullopt;
    };
    while (std::optional<std::string> job = readLine(STDIN_FILENO)) {
        const std::size_t tab = job->find('\t');
        const std::string drawing = job->substr(0, tab);
        // Without a tab the position is npos, and npos + 1 wraps to 0, which would make the whole
        // line the plot path; hence the test.
        const std::string plot = tab == std::string::npos ? "" : job->substr(tab + 1);
        std::optional<std::string> failure = step("OPEN", lispString(drawing) + "\n");
        // Each step runs only if the ones before it succeeded, so a drawing whose plot failed is
        // not saved.
        if (!failure)
            failure = step("PLOT", lispString(plot) + "\nYes\n");
        if (!failure)
            failure = step("QSAVE", "");
        std::string result = failure ? "fail\t" + drawing + "\t" + *failure : "ok\t" + drawing;
        // The parent takes each line break as the end of an answer, so the result must stay on one
        // line.
        for (char& c : result) {
            if (c == '\n')
                c = ' ';
        }
        // When the result cannot be written nobody is left to hear the next one, so the loop ends.
        if (!writeAll(kPublishResultDescriptor, result + "\n"))
            break;
    }
    // The watch lives on this stack frame and must be taken off the list before it goes away.
    editor.reactors().removeReactor(&watch);
}

int publish(const PublishRequest& request, const fs::path& host, const PublishOutput& output) {
    for (const fs::path& drawing : request.drawings) {
        const std::string text = drawing.string();
        if (text.find_first_of("\t\n") != std::string::npos) {
            output.error("a drawing's path with a tab or a line break cannot be published: \"" +
                         text + "\"");
            return 2;
        }
    }
    std::error_code ec;
    fs::create_directories(request.outputFolder, ec);
    // The return value of create_directories is no use here: it is also false when the folder
    // already exists.
    if (ec || !fs::is_directory(request.outputFolder)) {
        output.error("cannot make the output folder \"" + request.outputFolder.string() + "\"" +
                     (ec ? ": " + ec.message() : std::string()));
        return 2;
    }
    std::vector<fs::path> drawings;
    for (const fs::path& d : request.drawings)
        drawings.push_back(fs::absolute(d, ec).lexically_normal());
    const std::vector<fs::path> plots =
        plotFileNames(drawings, fs::absolute(request.outputFolder, ec));

    const std::size_t total = drawings.size();
    // hardware_concurrency may return 0 when the count is unknown, so at least one worker is used.
    int jobs = request.jobs > 0
                   ? request.jobs
                   : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // More workers than drawings would have nothing to do: 3 drawings on 8 cores start 3. With no
    // drawings no worker starts.
    jobs = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(jobs), total));

    // A worker that dies must not take the batch with it.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    // The old handling is put back at the end, since the PUBLISH command runs this inside a live
    // editor.
    struct sigaction previous {};
    ::sigaction(SIGPIPE, &ignore, &previous);

    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    const bool bar = ::isatty(STDERR_FILENO) != 0;
    std::vector<std::pair<std::size_t, std::string>> failures;
    // next is the first drawing not yet handed out. done counts failures as well as successes, and
    // the main loop ends when it reaches total.
    std::size_t next = 0, done = 0, published = 0;
    std::vector<Worker> workers;

    auto handOut = [&](Worker& w) {
        // Closing the pipe gives the worker its end of input. Its entry stays in the list until
        // its result pipe ends or the batch does.
        if (next >= total) {
            closeFd(w.jobs);
            return;
        }
        // The job is recorded before the write, so if the worker has already died the drawing is
        // still charged to it and fails at its end of file.
        w.job = static_cast<int>(next);
        const std::string line = drawings[next].string() + "\t" + plots[next].string() + "\n";
        ++next;
        // A worker that has gone reports at its end of file.
        (void)writeAll(w.jobs, line);
    };
    // Must run once for each drawing. Callers set the worker's job to -1 around it, so a late
    // answer or an exit cannot count the drawing twice.
    auto finish = [&](std::size_t job, std::optional<std::string> reason) {
        if (reason)
            failures.emplace_back(job, *reason);
        else
            ++published;
        ++done;
        if (bar)
            showProgress(done, total, elapsed());
    };
    auto addWorker = [&]() {
        Worker w;
        std::string why;
        if (!startWorker(host, w, why)) {
            output.error("cannot start a worker: " + why);
            return false;
        }
        workers.push_back(w);
        // The job goes to the copy in the list; the local w would lose it.
        handOut(workers.back());
        return true;
    };

    if (bar)
        showProgress(0, total, 0.0);
    // Stops at the first worker that cannot start; the batch goes on with those already running.
    for (int i = 0; i < jobs && addWorker(); ++i) {
    }
    while (done < total) {
        // The list can also run empty later, when the last worker dies and no replacement starts.
        // Polling no descriptors without a time limit would then wait forever.
        if (workers.empty()) {
            // Not even one worker could be started: the rest fail.
            while (next < total)
                finish(next++, std::string("no worker could be started"));
            break;
        }
        // Rebuilt on every turn in the order of the workers, so fds[i] belongs to workers[i]. The
        // list must therefore not change inside the loop below.
        std::vector<pollfd> fds;
        for (const Worker& w : workers)
            fds.push_back({w.results, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        bool replace = false;
        for (std::size_t i = 0; i < workers.size(); ++i) {
            // A hang-up may come without POLLIN, so any event leads to a read, which then returns
            // 0.
            if (fds[i].revents == 0)
                continue;
            Worker& w = workers[i];
            char buffer[4096];
            ssize_t n = ::read(w.results, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n > 0) {
                w.pending.append(buffer, static_cast<std::size_t>(n));
                std::size_t eol;
                while ((eol = w.pending.find('\n')) != std::string::npos) {
                    std::string line = w.pending.substr(0, eol);
                    w.pending.erase(0, eol + 1);
                    if (w.job < 0)
                        continue;
                    const std::size_t job = static_cast<std::size_t>(w.job);
                    w.job = -1;
                    if (line.rfind("ok\t", 0) == 0) {
                        finish(job, std::nullopt);
                    } else {
                        // In "fail", tab, "plan.dwg", tab, "File not found" the tabs are at 4 and
                        // 13, so the reason starts at 14. It runs to the end of the line and may
                        // itself hold tabs.
                        std::size_t second = line.find('\t', line.find('\t') + 1);
                        finish(job, second == std::string::npos ? std::string("failed")
                                                                : line.substr(second + 1));
                    }
                    handOut(w);
                }
                continue;
            }
            // The worker is gone: what it held fails, and another takes over
            // while drawings are left.
            closeFd(w.jobs);
            closeFd(w.results);
            int status = 0;
            ::waitpid(w.pid, &status, 0);
            w.pid = -1;
            // A worker that ended after its input was closed holds no job, so its exit fails
            // nothing.
            if (w.job >= 0) {
                finish(static_cast<std::size_t>(w.job), exitText(status));
                w.job = -1;
            }
            replace = true;
        }
        if (replace) {
            std::size_t gone = 0;
            for (std::size_t i = 0; i < workers.size(); ++i) {
                // Closes the gaps in place and keeps the order: when B of A, B, C is gone, C moves
                // from index 2 to 1 and the list shrinks to 2.
                if (workers[i].pid < 0)
                    ++gone;
                else
                    workers[i - gone] = workers[i];
            }
            workers.resize(workers.size() - gone);
            // A replacement takes a drawing at once, so a host that dies at every start uses up
            // the list and the batch still ends.
            for (std::size_t i = 0; i < gone && next < total; ++i) {
                if (!addWorker())
                    break;
            }
        }
    }
    // The last answer ends the main loop, often before the workers have exited. With their input
    // closed they can finish, and waiting for them leaves no zombies.
    for (Worker& w : workers) {
        closeFd(w.jobs);
        closeFd(w.results);
        int status = 0;
        if (w.pid > 0)
            ::waitpid(w.pid, &status, 0);
    }
    ::sigaction(SIGPIPE, &previous, nullptr);

    const double seconds = elapsed();
    if (bar)
        std::fputc('\n', stderr);
    char rate[96];
    // Only successes count towards the rate: 30 published in 120 seconds make 900 an hour.
    std::snprintf(rate, sizeof rate, "%.1f s (%.0f drawings an hour)", seconds,
                  seconds > 0 ? static_cast<double>(published) * 3600.0 / seconds : 0.0);
    output.line("Published " + std::to_string(published) + " of " + std::to_string(total) +
                " drawings to \"" + request.outputFolder.string() + "\" in " + rate + ".");
    if (!failures.empty()) {
        output.line(std::to_string(failures.size()) +
                    (failures.size() == 1 ? " drawing" : " drawings") + " failed:");
        // Failures arrive in the order they happened; sorting by job index lists them in the order
        // the drawings were given.
        std::sort(failures.begin(), failures.end());
        for (const auto& [job, reason] : failures)
            output.line("  " + drawings[job].string() + ": " + reason);
    }
    return failures.empty() ? 0 : 1;
}

void registerPublishCommand(fs::path host) {
    // The host path is captured by value because the command runs long after this function has
    // returned.
    auto command = [host] {
        ed::Editor* editor = ed::Editor::active();
        if (editor == nullptr)
            return;
        ed::Prompts& prompts = editor->prompts();
        // Plots go beside the drawing unless the user says otherwise.
        fs::path folder = editor->drawingPath().empty()
                              ? fs::path("plots")
                              : editor->drawingPath().parent_path() / "plots";
        std::string answer;
        if (prompts.getString(ed::StringBlanks::End,
                              "\nOutput folder <" + folder.string() + ">: ", answer) != RTNORM)
            return;
        // An empty answer keeps the folder offered in the prompt.
        if (!answer.empty())
            folder = answer;
        PublishRequest request{folder, 0, {}};
        for (;;) {
            answer.clear();
            if (prompts.getString(ed::StringBlanks::End, "\nDrawing to publish <done>: ", answer) !=
                RTNORM)
                return;
            if (answer.empty())
                break;
            request.drawings.emplace_back(answer);
        }
        if (request.drawings.empty()) {
            editor->write("\nNo drawings to publish.");
            return;
        }
        PublishOutput output;
        // publish passes lines without breaks, so each gets one in front.
        output.line = [editor](const std::string& line) { editor->write("\n" + line); };
        output.error = [editor](const std::string& why) {
            editor->write("\nCannot publish: " + why);
        };
        // Only a batch that could not start marks the command as failed. When single drawings
        // fail, status 1, the summary names them and the command is left unmarked.
        if (publish(request, host, output) == 2)
            editor->markCommand(ed::CommandOutcome::Failed);
    };
    ed::CommandStack::instance().add("ACAD", "PUBLISH", "PUBLISH",
                                     static_cast<ed::CommandFlags>(ed::CommandFlag::Modal),
                                     command);
}

} // namespace cad::app
