# What `cmake --graphviz=FILE BUILD` draws (docs/architecture.md): the rooms'
# libraries and the programs, without the tests, the benchmarks and the
# libraries from outside.
set(GRAPHVIZ_GRAPH_NAME "Vistrel")
set(GRAPHVIZ_EXTERNAL_LIBS FALSE)
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
set(GRAPHVIZ_CUSTOM_TARGETS FALSE)
set(GRAPHVIZ_IGNORE_TARGETS
  "^vistrel_options$" "^vistrel_fixtures$" ".*_test$" "^fuzz_" "^vistrel_fs_fuzz$" "^bench" "^vistrel_bench"
  "^make-icons$" "^vistrel_core$" "^vistrel_gui$")
