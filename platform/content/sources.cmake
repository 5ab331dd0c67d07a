# Content: scene and template files (JSON) into nodes, object templates, the state dump.
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ContentBuild.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ContentCompile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ContentLoader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ContentTypes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Prefab.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StateDump.cpp
)
target_link_libraries(platform PRIVATE nlohmann_json::nlohmann_json)
