# Navigation on Recast (baking) and Detour (paths, agents).
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/NavMesh.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NavMeshAgent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NavMeshCache.cpp
)
target_link_libraries(platform PRIVATE harnvik_recast)
