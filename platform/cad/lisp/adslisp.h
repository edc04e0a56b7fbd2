// The ADS functions through which plug-ins work with the host's AutoLISP:
// defining LISP functions and binding their codes to handlers, taking a
// call's arguments and returning its result, reading and setting LISP
// symbols, and queueing expressions. They work on the active interpreter and
// answer RTERROR when there is none.
#pragma once

#include "platform/cad/rx/adsdef.h"

extern "C" {

/// Defines the LISP function name (a name beginning "C:" is also a command)
/// with the calling application's function code. Codes belong to the
/// application, so two plug-ins may use the same code. A later definition of
/// the same name replaces the earlier one. RTERROR for a name that is not a
/// readable symbol.
int ads_defun(const char* name, short funcNumber);
/// Removes the definition when name is the calling application's function
/// with that code; RTERROR otherwise.
int ads_undef(const char* name, short funcNumber);
/// Binds the calling application's function code to a handler; a null
/// handler unbinds it. The handler returns RTNORM when it has produced its
/// result (with one of the ads_ret... functions; nil when it called none);
/// any other code fails the LISP call with "function failed: NAME".
int ads_regfunc(int (*handler)(void), int funcNumber);

/// The code of the function being called, or RTERROR outside a call.
int ads_getfuncode(void);
/// The call's arguments as a new chain, which the caller releases with
/// ads_relrb; null when there are none or outside a call. Integers come as
/// RTSHORT (RTLONG when they do not fit), lists of two or three reals as
/// RTPOINT or RT3DPOINT, other lists between RTLB and RTLE. Selection sets
/// among them stay LISP's; the plug-in must not free them.
resbuf* ads_getargs(void);

// The result of the call in progress; RTERROR outside a call. Each replaces
// what an earlier one set.
int ads_retvoid(void);
int ads_retnil(void);
int ads_rett(void);
int ads_retint(int value);
int ads_retreal(ads_real value);
int ads_retpoint(const ads_point point);
int ads_retstr(const char* text);
/// type is RTENAME for an entity name or RTPICKS for a selection set; a set
/// returned to LISP belongs to LISP from then on (it is freed when no LISP
/// value holds it), so the plug-in must not free it.
int ads_retname(const ads_name name, int type);
/// The chain's items as a list.
int ads_retlist(const resbuf* list);
/// The chain's one value (a list when it is RTLB ... RTLE).
int ads_retval(const resbuf* value);

/// The value of a LISP symbol as a new chain that the caller releases with
/// ads_relrb: a single RTNIL buffer when the symbol is nil or unbound.
/// RTERROR for a bad name or a value without a chain form (a function).
int ads_getsym(const char* name, resbuf** value);
/// Sets a LISP symbol to the chain's value (a null chain sets nil); the
/// chain stays the caller's. Selection sets in it belong to LISP from then
/// on. RTERROR for a bad name, the constant T or a malformed chain.
int ads_putsym(const char* name, resbuf* value);

/// Queues an expression that the host evaluates when it is next idle.
int ads_queueexpr(const char* expression);
}
