# The batch driver of the metadata extractor: a program of the tests and
# benchmarks (never installed) that scans a clip path and runs the batch
# over it. Included from the extractor's test and benchmark folders.
if(NOT TARGET lumora_extractor_batch)
  add_executable(lumora_extractor_batch "${CMAKE_CURRENT_LIST_DIR}/ExtractorBatch.cpp")
  target_compile_options(lumora_extractor_batch PRIVATE ${LUMORA_WARNINGS})
  target_link_libraries(lumora_extractor_batch PRIVATE lumora_extractor)
endif()
