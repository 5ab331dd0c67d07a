target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Camera.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Cursor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DecalPool.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DynamicResolution.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GlApi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GlBackend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GlShaders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Light.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Mesh.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MeshParticles.cpp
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
target_link_libraries(platform PRIVATE SDL2::SDL2 PkgConfig::STB nlohmann_json::nlohmann_json)
if(HARNVIK_GL_ES_HEADERS)
  target_compile_definitions(platform PRIVATE HARNVIK_GL_ES_HEADERS)
  target_link_libraries(platform PRIVATE ${GLES_LIBRARY} ${EGL_LIBRARY})
else()
  target_link_libraries(platform PRIVATE PkgConfig::EPOXY)
  # The window and the renderer compiled once more against the plain OpenGL ES 3.0 headers, as
  # phone and browser builds take them: a call that ES 3.0 lacks fails this build, here.
  add_library(gles_headers_check OBJECT ${CMAKE_CURRENT_LIST_DIR}/GlApi.cpp ${CMAKE_CURRENT_LIST_DIR}/GlBackend.cpp
                                        ${CMAKE_CURRENT_LIST_DIR}/Window.cpp)
  target_compile_definitions(gles_headers_check PRIVATE HARNVIK_GL_ES_HEADERS)
  target_include_directories(gles_headers_check PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(gles_headers_check PRIVATE SDL2::SDL2 harnvik_warnings)
endif()
