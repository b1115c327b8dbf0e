# Installing like a Linux desktop program, and the Debian package (cpack -G DEB).
#
#   <prefix>/bin/                       wordpacks, wordpacks-pack, wordpacks-server
#   <prefix>/share/wordpacks/           the assets the program reads (found from bin/ at run time):
#                                       default picture, localisation tables, icons, fonts
#   <prefix>/share/applications/        the desktop entry
#   <prefix>/share/icons/hicolor/       the icon, scalable and 256 px
#   <prefix>/share/metainfo/            the AppStream metainfo
#   <prefix>/share/doc/wordpacks/       the pack authors' reference, schema and example
include(GNUInstallDirs)

set(WP_APP_ID org.wordpacks.Wordpacks)
set(WP_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/wordpacks)

install(TARGETS wordpacks wordpacks-pack wordpacks-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(DIRECTORY assets/default assets/localization assets/icons DESTINATION ${WP_SHARE_DIR}
        PATTERN "*.py" EXCLUDE PATTERN "*.sh" EXCLUDE)
# The faces the interface draws with, from fonts-dejavu-core at build time.
foreach(face DejaVuSans.ttf DejaVuSans-Bold.ttf DejaVuSans-Oblique.ttf DejaVuSans-BoldOblique.ttf)
  install(FILES ${WP_FONT_DIR}/${face} DESTINATION ${WP_SHARE_DIR}/fonts)
endforeach()

install(FILES assets/desktop/${WP_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES assets/icons/wordpacks.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${WP_APP_ID}.svg)
install(FILES assets/icons/wordpacks-256.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
        RENAME ${WP_APP_ID}.png)
configure_file(assets/desktop/${WP_APP_ID}.metainfo.xml.in ${CMAKE_BINARY_DIR}/generated/${WP_APP_ID}.metainfo.xml
               @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/generated/${WP_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

install(FILES docs/pack-format.md docs/pack-texts.md docs/pack-manifest.schema.json
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/examples DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package: its dependencies are the packages of the shared libraries the programs link
# (dpkg-shlibdeps).
set(CPACK_PACKAGE_NAME wordpacks)
set(CPACK_PACKAGE_VENDOR "The wordpacks developers")
set(CPACK_PACKAGE_CONTACT "The wordpacks developers <wordpacks@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "A desktop application for learning letters and words with downloadable content packs, with the pack builder and the pack web service.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY wordpacks)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
