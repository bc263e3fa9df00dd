# The API reference of the public headers (include/bmpfx/ and the generated
# <bmpfx/version.h>), built from their comments by Debian's doxygen into
# <build>/docs/html: cmake --build --preset release --target docs. The test
# command builds it too (docs_api_reference), so every public symbol stays
# documented, and checks the links of the README and docs/ (docs_links).
# Only for bmpfx's own build: a project that adds bmpfx with add_subdirectory
# may have a docs target of its own.
if(NOT PROJECT_IS_TOP_LEVEL)
  return()
endif()
find_program(BMPFX_DOXYGEN doxygen)
set(BMPFX_DOCS_DIR ${PROJECT_BINARY_DIR}/docs)
configure_file(${PROJECT_SOURCE_DIR}/cmake/Doxyfile.in ${BMPFX_DOCS_DIR}/Doxyfile @ONLY)
if(BMPFX_DOXYGEN)
  add_custom_target(docs
    COMMAND ${BMPFX_DOXYGEN} ${BMPFX_DOCS_DIR}/Doxyfile
    WORKING_DIRECTORY ${BMPFX_DOCS_DIR}
    COMMENT "API reference: ${BMPFX_DOCS_DIR}/html/index.html"
    VERBATIM)
endif()

# Once, in the native optimised build: the sanitizer and cross builds would
# only check the same pages again.
if(BMPFX_BUILD_TESTS AND NOT BMPFX_SANITIZE AND NOT CMAKE_CROSSCOMPILING)
  if(BMPFX_DOXYGEN)
    add_test(NAME docs_api_reference
      COMMAND ${BMPFX_DOXYGEN} ${BMPFX_DOCS_DIR}/Doxyfile
      WORKING_DIRECTORY ${BMPFX_DOCS_DIR})
  else()
    add_test(NAME docs_api_reference COMMAND ${CMAKE_COMMAND} -E echo
      "doxygen is not installed (bash scripts/setup.sh installs it)")
    set_tests_properties(docs_api_reference PROPERTIES WILL_FAIL TRUE)
  endif()
  find_program(BMPFX_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
  find_program(BMPFX_PYTHON3 python3)
  add_test(NAME docs_links
    COMMAND ${BMPFX_PYTHON3} ${PROJECT_SOURCE_DIR}/tests/docs/check_links.py ${PROJECT_SOURCE_DIR})
endif()
