#include "leader/LeaderCommand.h"
#include "platform/cad/lisp/adslisp.h"
#include "platform/cad/rx/adsdef.h"
namespace brqldr { int LeaderCommand() { ads_retvoid(); return RTNORM; } } // replaced by the command
