#pragma once
// The library's diagnostic hook. It takes a format text and its arguments and
// has no effect: it writes nothing, raises nothing and returns nothing. The
// calls mark the places where the library notices something worth tracing.
//
// A message that costs something to make is passed as a function that makes
// it; the function is called only when something can see the trace, which
// nothing can, so it costs nothing.

#include "Format.h"

#include <concepts>
#include <initializer_list>
#include <string_view>

inline void TraceMessage(std::string_view, std::initializer_list<TFormatArg> = {}) {}

// Message is called for the message text when the trace is seen.
template <std::invocable TMessage>
inline void TraceMessage(TMessage&&) {}
