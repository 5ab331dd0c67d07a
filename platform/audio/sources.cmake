target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AudioClip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AudioListener.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AudioService.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AudioSource.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AudioTypes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OpenAlBackend.cpp
)
target_link_libraries(platform PRIVATE OpenAL::OpenAL)
