// The stamp editor (dialog 129): a stamp's type, its labels, the options of
// its type and its link to a master stamp. It reads the stored defaults of
// a type from the settings store whenever the type changes and writes them
// on "Set As Default"; it never touches the drawing.
#pragma once

#include "stamp/commands/StampPrompts.h"

#include "host/dialogs.h"

#include <filesystem>

namespace vistag {

/// The values the caller fills before opening and reads after Ok.
struct EditorRecord : StampOptions {
    /// An existing stamp is edited: opening keeps every value given.
    bool editing = false;
};

class StampEditorDialog : public ui::Dialog {
public:
    /// The record is read at opening and written at Ok (and, as working
    /// copies, by the separator change and Set As Default).
    explicit StampEditorDialog(EditorRecord& record);

    bool onInitDialog() override;
    void onOK() override;
    /// Opens "Vistag.hlp" beside the plug-in module at its contents.
    void onHelp() override;

    /// The help file the dialog opens.
    static std::filesystem::path helpFile();

private:
    void typeChanged();
    void userNameRule();
    void attachRule();
    void separatorChanged();
    void setAsDefault();
    /// Whether the Offset edit holds a finite number (or nothing); says why not.
    bool offsetIsNumber();
    void fillDateFormats();
    void readControls();
    void showTypeControls(int kind);

    EditorRecord& m_record;
};

} // namespace vistag
