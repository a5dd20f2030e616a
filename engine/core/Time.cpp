/*
 * Forwards each static call to whichever World is current at that moment. With no current World
 * the readers fall back to neutral values: zero for times, deltas and the frame count, 0.02 s for
 * the fixed step and 1 for the scale; SetTimeScale then does nothing.
 */
#include "engine/core/Time.h"

#include "engine/core/World.h"

namespace Engine {

double Time::time() {
    World* w = World::Current();
    return w ? w->time() : 0.0;
}
float Time::deltaTime() {
    World* w = World::Current();
    return w ? w->deltaTime() : 0.f;
}
float Time::unscaledDeltaTime() {
    World* w = World::Current();
    return w ? w->unscaledDeltaTime() : 0.f;
}
double Time::unscaledTime() {
    World* w = World::Current();
    return w ? w->unscaledTime() : 0.0;
}
float Time::fixedDeltaTime() {
    World* w = World::Current();
    return w ? w->fixedDeltaTime() : 0.02f;
}
float Time::timeScale() {
    World* w = World::Current();
    return w ? w->timeScale() : 1.f;
}
void Time::SetTimeScale(float scale) {
    if (World* w = World::Current()) w->SetTimeScale(scale);
}
long long Time::frameCount() {
    World* w = World::Current();
    return w ? w->frameCount() : 0;
}

}  // namespace Engine
