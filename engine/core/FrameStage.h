#pragma once
// The points of the frame where engine systems plug in, and every engine hook's order inside its
// stage, in one place: within a stage a lower order runs first; no two hooks share an order.
namespace Engine {

/// In frame order.
enum class FrameStage {
    Input,            // 1: platform events and scripted input become input state
    PhysicsStep,      // 3: once per fixed step, after every onPhysicsStep (step + trigger dispatch)
    PointerDispatch,  // 4: UI event system
    BeforeMainQueue,  // 6: after Routines, delayed calls and timers, before the main-thread queue
    SceneLoad,        // 7: background loads advance, requested loads are carried out
    Late,             // 8: UI layout, audio, rendering
};

namespace StageOrder {
// FrameStage::Input
inline constexpr int kInputScript = -100;  // scripted events join the queue the frame then reads
inline constexpr int kInput = 0;
// FrameStage::PhysicsStep
inline constexpr int kPhysics = 0;
// FrameStage::PointerDispatch
inline constexpr int kPointerDispatch = 0;
// FrameStage::BeforeMainQueue
inline constexpr int kPausedPointerDispatch = -200;  // taps on an overlay shown while paused
inline constexpr int kWaitForFileWork = -100;        // headless: reads and parses finish in their frame
inline constexpr int kAdsSdk = -50;                  // the ad SDK's due events and its overlay's clock
// FrameStage::SceneLoad
inline constexpr int kSceneLoad = 0;
// FrameStage::Late
inline constexpr int kUiLayout = -100;
inline constexpr int kAudio = 500;
inline constexpr int kRender = 1000;
}  // namespace StageOrder

}  // namespace Engine
