test_that("the reader's data frame gives the tables of its file", {
  frame <- morvanti_read(example_file())
  expect_identical(names(frame)[1:4], c("number", "name", "CSa02.1", "CSa02.2"))
  expect_type(frame$CSa02.1, "integer")
  from_file <- morvanti_report(example_file())
  from_frame <- morvanti_report(frame)
  expect_identical(tables_of(from_frame), tables_of(from_file))
})

test_that("a genind and its data frame give the same result", {
  cats <- nancycats()
  frame <- morvanti_read(write_data_file(morvanti:::genind_frame(cats)))
  expect_identical(nrow(frame), 237L)
  expect_identical(frame$name, adegenet::indNames(cats))
  expect_identical(morvanti_report(frame, simulations = 1000), morvanti_report(cats, simulations = 1000))
})

test_that("a data frame from read.csv reads like its file", {
  frame <- read.csv(example_file(), check.names = FALSE)
  expect_identical(tables_of(morvanti_report(frame, simulations = 500)),
                   tables_of(morvanti_report(example_file(), simulations = 500)))
})

test_that("no thread of the call outlives it", {
  frame <- morvanti_read(example_file())
  before <- thread_count()
  morvanti_report(frame, threads = 8)
  expect_identical(thread_count(), before)
})
