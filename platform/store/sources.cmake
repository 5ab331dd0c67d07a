# Persistence: the data and config folders, the phone's asset mirror, atomic file writes, the object stream, the preference store.
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AssetMirror.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ConfigFolder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DataFolder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileIO.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ObjectStream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlayerPrefs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SettingsFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StateFolder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UserFolder.cpp
)
target_link_libraries(platform PRIVATE nlohmann_json::nlohmann_json)
