# Physics on Bullet: colliders, rigid bodies, the capsule mover, wheels, queries and triggers.
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CharacterController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Collider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Physics.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PhysicsTypes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PhysicsWorld.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Rigidbody.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WheelCollider.cpp
)
target_link_libraries(platform PRIVATE PkgConfig::BULLET nlohmann_json::nlohmann_json)
