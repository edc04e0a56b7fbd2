// The preferences (dialog 134) and the PSPREFS command: "Ignore
// Modifications At Startup" and whether the host loads the plug-in at every
// start.
#pragma once

#include "host/dialogs.h"

namespace vistag {

class PreferencesDialog : public ui::Dialog {
public:
    /// `startUp` is the ignore-modifications flag shown at opening and
    /// taken from the box at OK.
    explicit PreferencesDialog(bool& startUp);

    bool onInitDialog() override;
    /// Changes the start-up list at once when its box is enabled, then
    /// closes.
    void onOK() override;

private:
    bool& m_startUp;
};

/// PSPREFS: runs the dialog; on OK stores "StartUp" of "Preferences" and
/// makes it the update engine's option at once.
void psPrefs();

} // namespace vistag
