# Builds files into the executable: for each NAME FILE pair the C symbols
# tavro_embedded_NAME and tavro_embedded_NAME_end bound its bytes (see src/ui/shell/embedded.h).
function(tavro_embed_files target)
  set(pairs ${ARGN})
  set(text "")
  set(inputs "")
  while(pairs)
    list(POP_FRONT pairs name file)
    string(APPEND text
      "__asm__(\".section .rodata\\n.balign 16\\n.global tavro_embedded_${name}\\ntavro_embedded_${name}:\\n"
      ".incbin \\\"${file}\\\"\\n.global tavro_embedded_${name}_end\\ntavro_embedded_${name}_end:\\n.byte 0\\n.previous\\n\");\n")
    list(APPEND inputs ${file})
  endwhile()
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_embedded.c)
  file(GENERATE OUTPUT ${source} CONTENT "${text}")
  set_source_files_properties(${source} PROPERTIES OBJECT_DEPENDS "${inputs}")
  target_sources(${target} PRIVATE ${source})
endfunction()
