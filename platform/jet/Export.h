// Visibility of the library's public classes. Plug-ins are built with hidden
// visibility; the exception types they catch must keep one identity across
// shared objects, or a throw in this library would not match a catch there.
#pragma once

#define JET_EXPORT __attribute__((visibility("default")))
