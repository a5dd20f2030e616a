# The player's controls (joystick, swipe inputs, both controllers, control enabler) built once for
# their test programs in tests/game/{UI,Player,Environment,Gameplay}, from their own sources, so
# that unrelated game code in the same folders cannot hold these tests back.
if(NOT TARGET player_controls)
  set(controls_root ${PROJECT_SOURCE_DIR}/game)
  add_library(player_controls STATIC
    ${controls_root}/UI/VirtualJoystick.cpp
    ${controls_root}/UI/JoystickInputProxy.cpp
    ${controls_root}/UI/SwipeLookController.cpp
    ${controls_root}/UI/SwipeMoveController.cpp
    ${controls_root}/Player/MobileFirstPersonController.cpp
    ${controls_root}/Environment/SimpleFPSController.cpp
    ${controls_root}/Gameplay/ControlEnabler.cpp)
  target_include_directories(player_controls PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(player_controls PUBLIC engine_core engine_io engine_physics engine_ui engine_input
    engine_render)
endif()
set(PLAYER_CONTROLS_LIBS player_controls engine_render engine_ui engine_physics engine_input engine_io engine_core)
