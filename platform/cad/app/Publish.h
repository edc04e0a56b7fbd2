// Batch plotting: `cadhost --publish OUTDIR [-j N] DRAWING...` and the
// PUBLISH command open, plot and save each drawing in worker processes of
// the host itself, each with the start-up list loaded (so plug-ins such as
// the plot stamps update what they keep), and report progress and failures.
//
// The two sides speak lines over pipes:
//   parent -> worker (the worker's standard input), one job a line:
//       <drawing path> TAB <plot file path>
//   worker -> parent (the worker's descriptor 3), one result a line:
//       ok TAB <drawing path>
//       fail TAB <drawing path> TAB <reason>
// A worker takes its next job only after it answered the last one; its end
// of input ends it. Paths holding a tab or a line break cannot be sent and
// are refused before any worker starts.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace cad::ed {
class Editor;
}

namespace cad::app {

struct PublishRequest {
    std::filesystem::path outputFolder;
    /// Worker processes; 0 means one per core.
    int jobs = 0;
    std::vector<std::filesystem::path> drawings;
};

/// The descriptor on which a worker writes its results.
constexpr int kPublishResultDescriptor = 3;

/// Where a batch says what it did.
struct PublishOutput {
    /// The summary, a line at a time (without line breaks).
    std::function<void(const std::string&)> line;
    /// Why the batch could not start, or a worker could not.
    std::function<void(const std::string&)> error;
};

/// Runs the batch: starts the workers (the program at `host` with
/// `--publish-worker`), hands out the drawings, shows a progress bar on
/// standard error when it is a terminal, and gives the summary to `output`.
/// Returns the exit status: 0 when every drawing was published, 1 when one
/// or more failed, 2 when the batch could not start.
int publish(const PublishRequest& request, const std::filesystem::path& host,
            const PublishOutput& output);

/// The PUBLISH command: asks for the output folder and the drawings, then
/// runs the batch with workers of the program at `host` and writes the
/// summary on the command line.
void registerPublishCommand(std::filesystem::path host);

/// The worker's loop inside a host that has loaded its start-up list: jobs
/// from standard input until it ends, results on kPublishResultDescriptor.
/// Each job is OPEN, PLOT to the plot file and QSAVE, run as a script runs
/// them; the first command that fails or is cancelled ends the job with the
/// message the command line showed.
void runPublishWorker(ed::Editor& editor);

/// The plot file of each drawing in the output folder: the drawing's name
/// with ".pdf", and "-2", "-3", ... after the name when drawings of the same
/// name come from different folders, so no plot replaces another.
std::vector<std::filesystem::path> plotFileNames(const std::vector<std::filesystem::path>& drawings,
                                                 const std::filesystem::path& outputFolder);

} // namespace cad::app
