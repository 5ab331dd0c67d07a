target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AnimationRig.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AnimationService.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AnimationTypes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Animator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AnimatorController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BlendTree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BoneSocket.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HumanBones.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SoldierClips.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SoldierRig.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SoldierRigDescription.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TwoBoneIK.cpp
)
target_link_libraries(platform PRIVATE nlohmann_json::nlohmann_json)
