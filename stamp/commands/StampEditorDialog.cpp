// The stamp editor dialog.
#include "stamp/commands/StampEditorDialog.h"

#include "stamp/commands/PluginState.h"
#include "stamp/model/DateFormats.h"
#include "stamp/model/StampSettings.h"
#include "stamp/model/VistagObj.h"

#include "host/dialogs.h"
#include "host/windows.h"

#include <cstdio>
#include <initializer_list>

namespace vistag {

namespace {

// Edits the values of one stamp in a dialog whose visible fields depend on the chosen stamp type.
// The record given to the constructor is the shared state: onInitDialog shows it, readControls
// copies the controls back, and onOK closes the dialog once the offset has passed its check.
// Choosing a type loads the defaults saved for it, and setAsDefault writes the current values to
// the same settings. The date list is built from the separator, so a change of either must keep
// the record and the list in step.
enum : int {
    kPrefix = 1001,
    kOffset = 1002,
    kSuffix = 1003,
    kEnvVar = 1004,
    kStampType = 1005,
    kDateSep = 1006,
    kFullPath = 1007,
    kDwgExt = 1008,
    kAttach = 1009,
    kDateFormat = 1011,
    kUserName = 1012,
    kTimeFormat = 1013,
    kEnvVarLabel = 1015,
    kDateFormatLabel = 1016,
    kTimeFormatLabel = 1017,
    kUserNameLabel = 1018,
    kDateSepLabel = 1019,
    kOffsetLabel = 1020,
    kSetAsDefault = 3,
};

// The position in this list is the stamp kind kept in the record, so reordering the labels would
// change the meaning of stored kinds.
constexpr const char* kTypeLabels[] = {"Drawing Name", "Modified By", "Modified Time", "Plotted By",
                                       "Plot Time"};
constexpr const char* kUserSources[] = {"Windows Logon Name", "Acad Login Name",
                                        "Environment Variable"};
// Position of "Environment Variable" in kUserSources, counted from 0; it must move along with that
// entry.
constexpr int kEnvironmentSource = 2;

bool isUserKind(int kind) {
    return kind == kModBy || kind == kPlotBy;
}
bool isTimeKind(int kind) {
    return kind == kModTime || kind == kPlotTime;
}

// Used for prefix and suffix, whose leading or trailing blanks then stand inside the quotes: Dwg
// followed by a blank is written with the blank before the closing quote.
std::string inQuotes(const std::string& text) {
    return "\"" + text + "\"";
}

} // namespace

StampEditorDialog::StampEditorDialog(EditorRecord& record)
    : ui::Dialog("vistag13", 129), m_record(record) {
    bind(kStampType, ui::Event::SelectionChanged, [this] { typeChanged(); });
    bind(kUserName, ui::Event::SelectionChanged, [this] { userNameRule(); });
    bind(kAttach, ui::Event::Clicked, [this] { attachRule(); });
    bind(kDateSep, ui::Event::TextChanged, [this] { separatorChanged(); });
    bind(kSetAsDefault, ui::Event::Clicked, [this] { setAsDefault(); });
}

std::filesystem::path StampEditorDialog::helpFile() {
    HMODULE self = nullptr;
    char name[1024] = {0};
    // Looks up the module that contains this function, because a null module handle would give the
    // path of the host program. The reference count is left alone, so there is nothing to release.
    // If the lookup fails, name stays empty and the result is plain "Vistag.hlp".
    if (GetModuleHandleEx(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                              GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCSTR>(&StampEditorDialog::helpFile), &self))
        GetModuleFileName(self, name, sizeof name);
    return std::filesystem::path(name).parent_path() / "Vistag.hlp";
}

// Emptying the list also drops its selection, so callers have to select the format again. The
// position in the list is the format number.
void StampEditorDialog::fillDateFormats() {
    auto& list = control<ui::ComboBox>(kDateFormat);
    list.resetContent();
    for (int i = 0; i < kDateFormatCount; ++i)
        list.addString(FormatSample(i, m_record.dateSep, SampleKind::Catalogue));
}

bool StampEditorDialog::onInitDialog() {
    auto& types = control<ui::ComboBox>(kStampType);
    for (const char* label : kTypeLabels)
        types.addString(label);
    fillDateFormats();
    auto& users = control<ui::ComboBox>(kUserName);
    for (const char* source : kUserSources)
        users.addString(source);
    auto& times = control<ui::ComboBox>(kTimeFormat);
    for (int i = 0; i < kTimeFormatCount; ++i)
        times.addString(FormatSample(i, SampleKind::Catalogue));

    // typeChanged loads saved defaults into the controls and may change the record's date fields,
    // so the caller's values are set aside first.
    const EditorRecord given = m_record;
    // A kind outside 0 to 4 selects nothing: 5 becomes -1, and typeChanged then hides the fields
    // that depend on the type.
    types.setCurrentSelection(given.stampKind >= 0 && given.stampKind < 5 ? given.stampKind : -1);
    typeChanged();
    // A new stamp keeps the date format and separator that typeChanged left in the record and
    // takes everything else from the caller. An existing stamp gets all its own values back.
    if (!given.editing) {
        int dateFormat = m_record.dateFormat;
        std::string dateSep = m_record.dateSep;
        m_record = given;
        m_record.dateFormat = dateFormat;
        m_record.dateSep = dateSep;
    } else {
        m_record = given;
    }

    control(kPrefix).setText(m_record.prefix);
    control(kSuffix).setText(m_record.suffix);
    control<ui::CheckBox>(kFullPath).setChecked(m_record.includePath != 0);
    control<ui::CheckBox>(kDwgExt).setChecked(m_record.includeExt != 0);
    control(kEnvVar).setText(m_record.envVar);
    control<ui::ComboBox>(kDateFormat).setCurrentSelection(m_record.dateFormat);
    users.setCurrentSelection(m_record.userType);
    userNameRule();
    times.setCurrentSelection(m_record.timeFormat);
    control<ui::CheckBox>(kAttach).setChecked(m_record.attach);
    attachRule();
    // Setting the separator refills the date list for it (separatorChanged)
    // and keeps the chosen format.
    const std::string sep = m_record.dateSep;
    // The argument is a copy because separatorChanged assigns m_record.dateSep, possibly while
    // setText is still running. The direct call after it refills the list even if setting the text
    // raised no event.
    control(kDateSep).setText(sep);
    separatorChanged();
    // With an empty offset the field keeps the default that typeChanged may have put there.
    if (!m_record.offset.empty())
        control(kOffset).setText(m_record.offset);

    auto dropTo = [this](int id, int times) {
        auto& combo = control<ui::ComboBox>(id);
        // The height is a multiple of the control's height in the dialog template, converted to
        // pixels: if that comes to 20 pixels, a factor of 7 gives 140.
        combo.setDropDownHeight(times * mapDialogRect(definition().find(id)->place).height());
    };
    dropTo(kStampType, 7);
    dropTo(kDateFormat, 8);
    dropTo(kUserName, 8);
    dropTo(kTimeFormat, 8);
    return true;
}

// A kind of -1 matches no group and hides them all. For the user kinds, userNameRule decides about
// the environment variable fields, since they also depend on the selected source.
void StampEditorDialog::showTypeControls(int kind) {
    auto show = [this](std::initializer_list<int> ids, bool visible) {
        for (int id : ids)
            control(id).setVisible(visible);
    };
    show({kDwgExt, kFullPath}, kind == kDwgName);
    show({kUserNameLabel, kUserName}, isUserKind(kind));
    if (!isUserKind(kind))
        show({kEnvVarLabel, kEnvVar}, false);
    else
        userNameRule();
    show({kDateFormatLabel, kDateFormat, kDateSepLabel, kDateSep, kTimeFormatLabel, kTimeFormat},
         isTimeKind(kind));
}

void StampEditorDialog::typeChanged() {
    const int kind = control<ui::ComboBox>(kStampType).currentSelection();
    const char* section = kind >= 0 ? kindKey(kind) : nullptr;
    if (section == nullptr) {
        control(kPrefix).setText("");
        control(kSuffix).setText("");
        showTypeControls(-1);
        return;
    }
    // One default offset serves all stamp types and is kept under "DwgName", whichever type is
    // chosen. It is shown with three decimals, so 0.25 appears as "0.250".
    double offset = 0.0;
    if (ReadSetting("DwgName", "Offset", offset)) {
        char text[64];
        std::snprintf(text, sizeof text, "%.3f", offset);
        control(kOffset).setText(text);
    }
    std::string text;
    if (ReadSetting(section, "Prefix", text))
        control(kPrefix).setText(text);
    text.clear();
    if (ReadSetting(section, "Suffix", text))
        control(kSuffix).setText(text);
    int value = 0;
    if (kind == kDwgName) {
        if (ReadSetting(section, "IncludePath", value))
            control<ui::CheckBox>(kFullPath).setChecked(value != 0);
        if (ReadSetting(section, "IncludeExt", value))
            control<ui::CheckBox>(kDwgExt).setChecked(value != 0);
    } else if (isUserKind(kind)) {
        if (ReadSetting(section, "UserType", value))
            control<ui::ComboBox>(kUserName).setCurrentSelection(value);
        userNameRule();
        text.clear();
        if (ReadSetting(section, "EnvVar", text))
            control(kEnvVar).setText(text);
    } else {
        if (ReadSetting(section, "TimeFormat", value))
            control<ui::ComboBox>(kTimeFormat).setCurrentSelection(value);
        text.clear();
        if (ReadSetting(section, "DateSep", text))
            control(kDateSep).setText(text);
        // This must come after the separator is set: separatorChanged copies the list's current
        // selection into m_record.dateFormat and would overwrite the saved format. The list is
        // then refilled before that format is selected in it.
        if (ReadSetting(section, "DateFormat", value))
            m_record.dateFormat = value;
        fillDateFormats();
        control<ui::ComboBox>(kDateFormat).setCurrentSelection(m_record.dateFormat);
    }
    showTypeControls(kind);
}

void StampEditorDialog::userNameRule() {
    const int choice = control<ui::ComboBox>(kUserName).currentSelection();
    // Without a selection the fields stay as they are. Otherwise choice 2 shows them, and 0 or 1
    // hides them.
    if (choice < 0)
        return;
    const bool env = choice == kEnvironmentSource;
    control(kEnvVarLabel).setVisible(env);
    control(kEnvVar).setVisible(env);
}

void StampEditorDialog::attachRule() {
    // Hiding the offset field does not clear it; readControls still reads its text when the box is
    // not ticked.
    const bool ticked = control<ui::CheckBox>(kAttach).isChecked();
    control(kOffsetLabel).setVisible(ticked);
    control(kOffset).setVisible(ticked);
}

void StampEditorDialog::separatorChanged() {
    auto& list = control<ui::ComboBox>(kDateFormat);
    // The selection has to be saved before the refill, which loses it. With format 3 chosen and
    // the separator changed from "/" to "-", the samples are rebuilt and number 3 is selected
    // again.
    m_record.dateFormat = list.currentSelection();
    m_record.dateSep = control(kDateSep).text();
    fillDateFormats();
    list.setCurrentSelection(m_record.dateFormat);
}

// Reads hidden controls as well, so values that belong to another stamp type stay in the record. A
// list without a selection gives -1.
void StampEditorDialog::readControls() {
    m_record.prefix = control(kPrefix).text();
    m_record.suffix = control(kSuffix).text();
    m_record.stampKind = control<ui::ComboBox>(kStampType).currentSelection();
    m_record.timeFormat = control<ui::ComboBox>(kTimeFormat).currentSelection();
    m_record.userType = control<ui::ComboBox>(kUserName).currentSelection();
    m_record.dateFormat = control<ui::ComboBox>(kDateFormat).currentSelection();
    m_record.includePath = control<ui::CheckBox>(kFullPath).isChecked() ? 1 : 0;
    m_record.includeExt = control<ui::CheckBox>(kDwgExt).isChecked() ? 1 : 0;
    m_record.attach = control<ui::CheckBox>(kAttach).isChecked();
    m_record.envVar = control(kEnvVar).text();
    m_record.dateSep = control(kDateSep).text();
    m_record.offset = control(kOffset).text();
}

// The offset reaches the drawing and the settings file: like a distance
// typed on the command line it must be a finite number; the user is told
// and the dialog stays.
bool StampEditorDialog::offsetIsNumber() {
    // An empty offset passes here; onOK replaces it with 0.25 afterwards.
    if (m_record.offset.empty() || finiteNumber(m_record.offset))
        return true;
    MessageBox(pluginState().mainWindow, "Requires numeric distance.", "Offset", MB_OK);
    control(kOffset).setFocus();
    return false;
}

void StampEditorDialog::onOK() {
    // The check works on the record, not on the control, so the controls must be read first.
    readControls();
    if (!offsetIsNumber())
        return;
    if (m_record.offset.empty())
        m_record.offset = "0.25";
    endDialog(ui::kIdOk);
}

void StampEditorDialog::onHelp() {
    WinHelp(this, helpFile().string().c_str(), HELP_FINDER, 0);
}

void StampEditorDialog::setAsDefault() {
    // This changes the record even if the question below is declined; onOK reads the controls
    // afresh in any case.
    readControls();
    if (!offsetIsNumber())
        return;
    const int kind = m_record.stampKind;
    // The range test keeps a missing selection, -1, from indexing the label table.
    const std::string label = kind >= 0 && kind < 5 ? kTypeLabels[kind] : "";
    const std::string text =
        "You are about to change the default settings for the \"" + label +
        "\" Stamp Type. Are you sure you want the current settings to be used as the default "
        "settings for all future \"" +
        label + "\" Plot Stamp objects you create?";
    // No and Cancel both leave the settings untouched.
    if (MessageBox(pluginState().mainWindow, text.c_str(), "SAVE SETINGS AS DEFAULT?",
                   MB_YESNOCANCEL) != IDYES)
        return;
    const char* section = kind >= 0 ? kindKey(kind) : nullptr;
    if (section == nullptr)
        return;
    WriteSetting(section, "Prefix", inQuotes(m_record.prefix));
    WriteSetting(section, "Suffix", inQuotes(m_record.suffix));
    // Only the keys that belong to the chosen type are written, under the names typeChanged reads
    // them back by.
    if (kind == kDwgName) {
        WriteSetting(section, "IncludeExt", m_record.includeExt);
        WriteSetting(section, "IncludePath", m_record.includePath);
    } else if (isUserKind(kind)) {
        WriteSetting(section, "UserType", m_record.userType);
        WriteSetting(section, "EnvVar", m_record.envVar);
    } else {
        WriteSetting(section, "DateFormat", m_record.dateFormat);
        WriteSetting(section, "DateSep", m_record.dateSep);
        WriteSetting(section, "TimeFormat", m_record.timeFormat);
    }
    // Stored under "DwgName" for all types, because typeChanged looks for the shared offset there.
    WriteSetting("DwgName", "Offset", m_record.offset);
}

} // namespace vistag
