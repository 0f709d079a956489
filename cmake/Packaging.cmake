# Installation layout and the Debian package (cpack -G DEB): both programs, the desktop entry,
# the icon, the AppStream metainfo, the man pages and the Debian documentation files.
include(GNUInstallDirs)

set(VELTRIS_HOMEPAGE "https://www.veltris.it/" CACHE STRING "Address of the program's home page")
set(VELTRIS_MAINTAINER_EMAIL "assistenza@veltris.it" CACHE STRING "Maintainer address of the package")
set(VELTRIS_APP_ID it.veltris.Veltris)

install(TARGETS veltris veltris-admin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(packaging ${CMAKE_SOURCE_DIR}/packaging)
set(staged ${CMAKE_BINARY_DIR}/packaging)
configure_file(${packaging}/${VELTRIS_APP_ID}.metainfo.xml.in ${staged}/${VELTRIS_APP_ID}.metainfo.xml @ONLY)
install(FILES ${packaging}/${VELTRIS_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${staged}/${VELTRIS_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${packaging}/veltris.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Debian wants man pages and the changelog compressed, reproducibly (gzip -n: no name, no time).
find_program(GZIP gzip REQUIRED)
set(compressed)
foreach(source veltris.1 veltris-admin.1 changelog)
  configure_file(${packaging}/${source} ${staged}/${source} @ONLY)
  add_custom_command(OUTPUT ${staged}/${source}.gz
    COMMAND ${GZIP} -9nf -k ${staged}/${source}
    DEPENDS ${staged}/${source} VERBATIM)
  list(APPEND compressed ${staged}/${source}.gz)
endforeach()
add_custom_target(veltris_packaging_files ALL DEPENDS ${compressed})
install(FILES ${staged}/veltris.1.gz ${staged}/veltris-admin.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${packaging}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${staged}/changelog.gz RENAME changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veltris)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "VELTRIS <${VELTRIS_MAINTAINER_EMAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "car dealership management")
set(CPACK_PACKAGE_DESCRIPTION "VELTRIS keeps a car dealer's vehicle stock with equipment and photos, the
client register with Italian tax-number checks, the appointment book and
the company header, and prints the vehicle technical sheet and the privacy
consent form as PDF files. The user interface is in Italian.
.
It sells a vehicle with an electronic invoice in the FatturaPA format, to
be sent through the Sistema di Interscambio, with its courtesy copy in PDF,
and reverses a sale with a credit note. The register of documents lists
the invoices and credit notes of each year with their state, reads the
exchange system's receipts and exports the register as a spreadsheet.
.
The data lives in SQLite files on the computer or, for several
workstations, on a PostgreSQL server. veltris-admin creates, backs up,
restores and migrates the databases.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VELTRIS_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so dpkg-shlibdeps cannot see them: the SQL drivers, the window system plugin
# and Qt's Italian texts for the system dialogs (print, open file).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6sql6-psql, libqt6charts6, qt6-qpa-plugins, qt6-translations-l10n")
# pg_dump and pg_restore for the backups of a PostgreSQL server; the Bookman face of the windows;
# a PDF viewer for the printed documents and the launcher that opens them in it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "postgresql-client, fonts-urw-base35, xdg-utils, evince | okular | qpdfview | mupdf | atril")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
