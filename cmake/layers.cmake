# The public headers, each layer's in a folder of its own in the build tree.
#
# include/bmpfx/ holds every public header as it is installed (<bmpfx/...>).
# A layer may include only its own public headers and those of the layers
# below it, so each layer's are staged (linked; copied on a Windows host) into
# layer_headers/<layer>/bmpfx/ of the build tree, and a layer's include path
# holds its own staged folder and those of the layers below it. A header
# belongs to the layer its folder names (<bmpfx/bmp/format.h> to bmp); the
# headers at the top of include/bmpfx/ belong as listed below.
#
# bmpfx_stage_layer_headers(LAYERS...) stages the headers of the layers named,
# lowest first, and sets BMPFX_LAYER_HEADERS_<layer> to each layer's folder.

# The headers at the top, by layer. bmpfx.h declares the shared library's
# exports (entry/), which sit above every layer.
set(BMPFX_TOP_HEADERS_support limits.h version.h)
set(BMPFX_TOP_HEADERS_ABOVE bmpfx.h)

function(bmpfx_stage_layer_headers)
  set(layers ${ARGN})
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${BMPFX_PUBLIC_INCLUDE_DIR}/bmpfx
    ${BMPFX_PUBLIC_INCLUDE_DIR}/bmpfx/*.h)
  # version.h is generated.
  list(APPEND headers version.h)
  set(top_owned ${BMPFX_TOP_HEADERS_ABOVE})
  foreach(layer ${layers})
    list(APPEND top_owned ${BMPFX_TOP_HEADERS_${layer}})
  endforeach()
  foreach(layer ${layers})
    set(staged_${layer})
  endforeach()
  foreach(header ${headers})
    string(REGEX MATCH "^[^/]+/" folder ${header})
    string(REGEX REPLACE "/$" "" folder "${folder}")
    if(folder)
      set(owner ${folder})
      if(NOT owner IN_LIST layers)
        message(FATAL_ERROR "include/bmpfx/${header}: ${folder}/ is not a layer's folder")
      endif()
    else()
      set(owner "")
      foreach(layer ${layers})
        if(header IN_LIST BMPFX_TOP_HEADERS_${layer})
          set(owner ${layer})
        endif()
      endforeach()
      if(NOT owner)
        if(NOT header IN_LIST top_owned)
          message(FATAL_ERROR "include/bmpfx/${header}: name the layer that owns it in cmake/layers.cmake")
        endif()
        continue()
      endif()
    endif()
    list(APPEND staged_${owner} ${header})
  endforeach()

  foreach(layer ${layers})
    set(folder ${PROJECT_BINARY_DIR}/layer_headers/${layer})
    set(BMPFX_LAYER_HEADERS_${layer} ${folder} PARENT_SCOPE)
    set(wanted)
    foreach(header ${staged_${layer}})
      if(header STREQUAL "version.h")
        set(source ${BMPFX_GENERATED_INCLUDE_DIR}/bmpfx/${header})
      else()
        set(source ${BMPFX_PUBLIC_INCLUDE_DIR}/bmpfx/${header})
      endif()
      set(staged ${folder}/bmpfx/${header})
      list(APPEND wanted ${staged})
      if(CMAKE_HOST_WIN32)
        # A copy, made again whenever the header changes.
        configure_file(${source} ${staged} COPYONLY)
      else()
        set(target "")
        if(IS_SYMLINK ${staged})
          file(READ_SYMLINK ${staged} target)
        endif()
        if(NOT target STREQUAL source)
          get_filename_component(parent ${staged} DIRECTORY)
          file(MAKE_DIRECTORY ${parent})
          file(REMOVE ${staged})
          file(CREATE_LINK ${source} ${staged} SYMBOLIC)
        endif()
      endif()
    endforeach()
    # A header moved or removed leaves nothing behind.
    file(GLOB_RECURSE present LIST_DIRECTORIES false ${folder}/*)
    foreach(file ${present})
      if(NOT file IN_LIST wanted)
        file(REMOVE ${file})
      endif()
    endforeach()
  endforeach()
endfunction()
