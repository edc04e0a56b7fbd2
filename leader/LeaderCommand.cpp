#include "leader/LeaderCommand.h"
#include "host/aced.h"
#include "host/acrx.h"
namespace brqldr { int LeaderCommand() { ads_retvoid(); return RTNORM; } } // replaced by the command
