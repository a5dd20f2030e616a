#pragma once
// Template bodies of Task.h.
#include "engine/core/Time.h"

namespace Engine {

template <class T>
Task<bool> WaitWithTimeout(Task<T> task, float seconds) {
    float elapsed = 0.f;
    while (!task.IsCompleted()) {
        if (elapsed >= seconds) co_return true;
        co_await NextFrame{};
        elapsed += Time::deltaTime();
    }
    co_return false;
}

}  // namespace Engine
