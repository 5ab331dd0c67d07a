# Install layout (FHS) and the Debian package. The game finds its content in ../share/harnvik
# from its binary, so any prefix works: cmake --install build/release --prefix DIR.
include(GNUInstallDirs)

set(HARNVIK_APP_ID org.harnvik.Harnvik)
set(HARNVIK_VERSION 1.0.0)
set(packaging ${PROJECT_SOURCE_DIR}/packaging)

install(TARGETS harnvik RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/content/ DESTINATION ${CMAKE_INSTALL_DATADIR}/harnvik)
install(FILES ${packaging}/copyright ${PROJECT_SOURCE_DIR}/content/fonts/DejaVuSans-LICENSE.txt
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/harnvik)
install(FILES ${packaging}/${HARNVIK_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging}/${HARNVIK_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/content/icons/icon-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${HARNVIK_APP_ID}.png)
endforeach()

# ./run package: cpack --config build/release/CPackConfig.cmake. The dependencies are read from
# the shared libraries the binary links (dpkg-shlibdeps), so they follow the build machine's
# library versions.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME harnvik)
set(CPACK_PACKAGE_VERSION ${HARNVIK_VERSION})
set(CPACK_PACKAGE_VENDOR "The Harnvik studio")
set(CPACK_PACKAGE_CONTACT "The Harnvik studio <studio@harnvik.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "third-person shooter with sixty levels, cars and a helicopter")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Fight enemy soldiers over the shoulder on foot and at the wheel of a car.\n Each of the sixty levels has a kill goal; reaching it unlocks the next one.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
include(CPack)
