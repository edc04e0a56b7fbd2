// Dialogs for plug-ins: a dialog class over a template in resources/dialogs,
// with handlers bound to control ids and events, the controls it owns
// (buttons, check boxes, edits, drop-downs, lists, list views, pictures,
// owner-drawn controls painted through ui::Painter), message boxes, the
// file-open dialog, help and the wait cursor. The same code runs under the
// text backend (tests, scripts) and the Qt backend.
#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/CustomControl.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Help.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ListView.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Painter.h"
#include "platform/ui/Picture.h"
#include "platform/ui/StaticText.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/winuser.h"
