// The update engine's process-wide state and its two shared operations:
// rewriting every registered stamp of a kind, and redrawing the block
// references that show stamp texts changed meanwhile. The reactors
// (DbStampReactor, EditorStampReactor) decide when these run.
#pragma once

#include "host/acdb.h"

#include <ctime>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <vector>

class AcDbDatabase;
class AcDbObject;

namespace vistag {

struct EngineState {
    /// TrackingOff was set because a start-up LISP expression runs.
    bool startupLisp = false;
    /// An INSERT or EXPLODE started and its first block reference has not
    /// been tested for an uneven scale yet.
    bool insertPending = false;
    /// The host announced an insert that the next deep-clone translation has
    /// not consumed yet, from and into these drawings.
    bool insertSeen = false;
    AcDbDatabase* insertFromDb = nullptr;
    AcDbDatabase* insertToDb = nullptr;
    /// The current deep clone is a copy: its end registers the copies.
    bool copyClone = false;
    /// The current deep clone is a symbol-table merge: its end marks the
    /// cloned registry entries NoUpdate, and RewriteStamps rewrites nothing
    /// meanwhile.
    bool mergeClone = false;
    /// Local time of the last database event that passed the throttle.
    std::time_t lastEventTime = 0;
    /// "PlotBy" and "PlotTime" from before the last PLOT started.
    std::string savedPlotBy;
    std::time_t savedPlotTime = 0;
    /// Stamp texts whose string RewriteStamps changed since the last drain.
    std::vector<AcDbObjectId> refreshList;
    /// "Ignore Modifications At Startup".
    bool ignoreStartupMods = false;
    /// Registry entries erased with their stamp text, by text, so that
    /// undoing the erase brings them back (lookups do not see erased
    /// entries).
    std::unordered_map<AcDbObjectId, std::vector<AcDbObjectId>> erasedEntries;
    /// The drawing those entries belong to; they are forgotten when it goes
    /// or another drawing's stamp is erased.
    const AcDbDatabase* erasedEntriesDb = nullptr;
};

/// The one engine state of the process.
EngineState& engineState();

/// Puts the state back to its start, with LastEventTime at `loadTime` (the
/// plug-in's load time).
void resetEngineState(std::time_t loadTime);

/// Rewrites every registered stamp of the kind whose string changed, and
/// remembers the changed texts in the refresh list. `notified` is the
/// object whose notification is being handled (may be null): when it is one
/// of the stamp texts, it is lifted to write for the rewrite and handed back
/// in its notify state. Nothing happens without a current drawing, while
/// BusyFlag is set, or for entries marked NoUpdate or during a merge clone.
void RewriteStamps(int kind, const AcDbObject* notified);
/// As RewriteStamps for each of the kinds, in one pass over the registry.
void RewriteStamps(std::initializer_list<int> kinds, const AcDbObject* notified);

/// Redraws the model-space block references that hold any text of the
/// refresh list (each once, in one walk of model space), and empties it.
void DrainRefreshList();

/// The stamp texts among the ids that are masters not attached themselves
/// (null MReactorId, non-null AttachTo).
std::vector<AcDbObjectId> unattachedMasters(const std::vector<AcDbObjectId>& texts);

/// Flags the texts' graphics as modified, so that their slaves are placed
/// again.
void flagGraphics(const std::vector<AcDbObjectId>& texts);

/// Asks the transaction manager (when there is one) to queue a graphics
/// flush and to flush, so that a plot shows the new strings.
void flushGraphics();

} // namespace vistag
