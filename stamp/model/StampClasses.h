// Registration of the four stamp classes with the host's runtime class
// system, as the plug-in does at load and undoes at unload.
#pragma once

namespace vistag {

/// Registers VistagDict, VistagObj, VistagAttach and VistagObjId in this
/// order, then rebuilds the class hierarchy.
void registerStampClasses();

/// Removes them from the class dictionary in the same order.
void unregisterStampClasses();

} // namespace vistag
