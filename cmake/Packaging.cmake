# Installing like a desktop program, and the Debian package of that installation.
#
# The program folder goes whole to /usr/lib/jxbg, where nobody but root writes: the program
# then keeps its working files in each user's data folder. /usr/bin/jxbg points at it; the
# desktop entry, the icon, the ".esp" file type and the AppStream description go where the
# desktop looks for them, the manual page where man looks. Debian's triggers refresh the
# desktop, file-type and icon caches.

find_package(Qt6 REQUIRED COMPONENTS Svg)

set(JXBG_APP_ID cn.chengwan.jxbg)
set(JXBG_INSTALL_DIR lib/jxbg)
set(desktop_dir ${PROJECT_SOURCE_DIR}/resources/desktop)

# The icon theme's bitmaps, drawn from the one SVG.
add_executable(render_icon tools/render_icon.cpp)
target_link_libraries(render_icon PRIVATE Qt6::Gui Qt6::Svg)
set(icon_dir ${CMAKE_BINARY_DIR}/icons/hicolor)
set(icon_sizes 16 24 32 48 64 128 256)
set(icon_files)
foreach(size ${icon_sizes})
  list(APPEND icon_files ${icon_dir}/${size}x${size}/apps/${JXBG_APP_ID}.png)
endforeach()
add_custom_command(
  OUTPUT ${icon_files}
  COMMAND render_icon ${desktop_dir}/${JXBG_APP_ID}.svg ${JXBG_APP_ID} ${icon_dir} ${icon_sizes}
  DEPENDS render_icon ${desktop_dir}/${JXBG_APP_ID}.svg
  COMMENT "Icons of the program")
add_custom_target(icons ALL DEPENDS ${icon_files})

# The program folder: the executable and what it reads, nothing a run there may have written.
install(TARGETS jxbg RUNTIME DESTINATION ${JXBG_INSTALL_DIR})
install(FILES ${JXBG_PROGRAM_DIR}/init.ini DESTINATION ${JXBG_INSTALL_DIR})
install(DIRECTORY ${JXBG_PROGRAM_DIR}/templet DESTINATION ${JXBG_INSTALL_DIR}
  FILES_MATCHING PATTERN "Datatemplet.xml" PATTERN "wordtemplet*.doc")
install(DIRECTORY ${JXBG_PROGRAM_DIR}/help DESTINATION ${JXBG_INSTALL_DIR})
install(DIRECTORY ${JXBG_PROGRAM_DIR}/translations DESTINATION ${JXBG_INSTALL_DIR})

# The launcher on the PATH is a link: the program finds its folder through the link's target.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/launcher)
file(CREATE_LINK ../${JXBG_INSTALL_DIR}/jxbg ${CMAKE_BINARY_DIR}/launcher/jxbg SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/launcher/jxbg DESTINATION bin)

install(FILES ${desktop_dir}/${JXBG_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${desktop_dir}/${JXBG_APP_ID}.xml DESTINATION share/mime/packages)
install(FILES ${desktop_dir}/${JXBG_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${desktop_dir}/${JXBG_APP_ID}.svg DESTINATION share/icons/hicolor/scalable/apps)
install(DIRECTORY ${icon_dir}/ DESTINATION share/icons/hicolor)

# The manual page with the program's version, compressed without name or time as Debian's
# manual pages are.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(man_page ${CMAKE_BINARY_DIR}/man/jxbg.1)
configure_file(${PROJECT_SOURCE_DIR}/resources/man/jxbg.1 ${man_page} @ONLY)
add_custom_command(
  OUTPUT ${man_page}.gz
  COMMAND ${GZIP_PROGRAM} -9nkf ${man_page}
  DEPENDS ${man_page}
  COMMENT "Manual page")
add_custom_target(man_page ALL DEPENDS ${man_page}.gz)
install(FILES ${man_page}.gz DESTINATION share/man/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME jxbg)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "澄湾市科技计划项目结项报告填写软件")
set(CPACK_PACKAGE_DESCRIPTION
  "项目负责人离线逐页填写结项报告，生成 Word 报告和上报文件（.esp）。")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "澄湾市科学技术局 <jxbg@chengwan.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# Libraries are found by dpkg-shlibdeps; the Chinese text needs a font it cannot see.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk | fonts-wqy-microhei")
include(CPack)
