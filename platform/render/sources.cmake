target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Camera.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Cursor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GlBackend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Light.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Mesh.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MeshRenderer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParticleSystem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RenderMath.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RenderService.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RenderSettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RenderTypes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShaderPreamble.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Terrain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TerrainData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TestScene.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Texture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Window.cpp
)
target_link_libraries(platform PRIVATE SDL2::SDL2 PkgConfig::EPOXY PkgConfig::STB nlohmann_json::nlohmann_json)
