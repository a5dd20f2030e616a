#pragma once
// <coroutine>, or, for a standard library that has only the experimental header (Emscripten's
// libc++ 13), that header with its names brought into std: the engine writes std::coroutine_handle
// either way.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
