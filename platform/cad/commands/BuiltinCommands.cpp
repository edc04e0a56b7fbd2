// Registration of the built-in commands.
#include "platform/cad/commands/BuiltinCommands.h"

#include "platform/cad/commands/AuditCommands.h"
#include "platform/cad/commands/BlockCommands.h"
#include "platform/cad/commands/CloneCommands.h"
#include "platform/cad/commands/CommandSupport.h"
#include "platform/cad/commands/DrawCommands.h"
#include "platform/cad/commands/EditCommands.h"
#include "platform/cad/commands/FileCommands.h"
#include "platform/cad/commands/InquiryCommands.h"
#include "platform/cad/commands/PlotCommand.h"
#include "platform/cad/commands/TableCommands.h"
#include "platform/cad/commands/UndoCommands.h"
#include "platform/cad/commands/ViewCommands.h"
#include "platform/cad/ed/CommandStack.h"
#include "platform/cad/ed/Editor.h"
#include "platform/cad/view/ViewHooks.h"

namespace cad::commands {

// Prepares the active editor, if there is one, and then fills the command stack by calling the
// register function of each command family. The two halves differ on a repeated call: variables
// and undo hooks go to whichever editor is active each time, while the commands are added only
// when LINE is not yet in the group.
void registerBuiltinCommands() {
    if (ed::Editor* ed = ed::Editor::active()) {
        definePlotVariables(*ed);
        view::defineViewVariables(*ed);
        installUndoHooks(*ed);
    }
    ed::CommandStack& stack = ed::CommandStack::instance();
    // LINE stands for the whole set, so this guard works only while one of the calls below
    // registers that name in this group.
    if (stack.lookup(kCommandGroup, "LINE"))
        return;
    registerFileCommands();
    registerDrawCommands();
    registerTableCommands();
    registerBlockCommands();
    registerEditCommands();
    registerCloneCommands();
    registerInquiryCommands();
    registerPlotCommand();
    registerUndoCommands();
    registerAuditCommands();
    registerViewCommands();
}

} // namespace cad::commands
