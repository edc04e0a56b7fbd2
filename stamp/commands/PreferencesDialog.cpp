// The preferences dialog and PSPREFS.
#include "stamp/commands/PreferencesDialog.h"

#include "stamp/commands/AutoLoad.h"
#include "stamp/commands/PluginState.h"
#include "stamp/model/StampSettings.h"
#include "stamp/model/UpdateEngine.h"

#include "host/dialogs.h"

namespace vistag {

namespace {
// Shows two check boxes, one for the start-up flag that psPrefs reads and stores, the other for
// the host's start-up list, which the dialog changes itself at OK.
constexpr int kIgnoreStartup = 1021;
constexpr int kAutoLoad = 1028;
} // namespace

PreferencesDialog::PreferencesDialog(bool& startUp)
    : ui::Dialog("vistag13", 134), m_startUp(startUp) {}

bool PreferencesDialog::onInitDialog() {
    control<ui::CheckBox>(kIgnoreStartup).setChecked(m_startUp);
    auto& autoLoad = control<ui::CheckBox>(kAutoLoad);
    autoLoad.setChecked(IsAutoLoadListed());
    // The enabled state carries the read-only test over to onOK, which leaves the list alone when
    // the box is disabled.
    autoLoad.setEnabled(!IsAutoLoadReadOnly());
    return true;
}

void PreferencesDialog::onOK() {
    m_startUp = control<ui::CheckBox>(kIgnoreStartup).isChecked();
    auto& autoLoad = control<ui::CheckBox>(kAutoLoad);
    if (autoLoad.isEnabled())
        SetAutoLoad(autoLoad.isChecked() ? AutoLoad::On : AutoLoad::Off);
    endDialog(ui::kIdOk);
}

void psPrefs() {
    int stored = 0;
    ReadSetting("Preferences", "StartUp", stored);
    bool startUp = stored != 0;
    PreferencesDialog dialog(startUp);
    if (dialog.doModal(pluginState().mainWindow) != ui::kIdOk)
        return;
    WriteSetting("Preferences", "StartUp", startUp ? 1 : 0);
    // The engine holds its own copy of the flag; without this line the stored change would not
    // reach the running session.
    engineState().ignoreStartupMods = startUp;
}

} // namespace vistag
