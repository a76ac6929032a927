test_that("options out of range stop with the command line's message", {
  path <- example_file()
  expect_error(morvanti_report(path, mismatches = 7), cli_error(c("-k", "7", path)), fixed = TRUE)
  expect_error(morvanti_report(path, error_rate = 0.5), cli_error(c("-e", "0.5", path)), fixed = TRUE)
  expect_error(morvanti_report(path, threads = 0), cli_error(c("-j", "0", path)), fixed = TRUE)
  expect_error(morvanti_report(path, min_loci = 51), cli_error(c("-m", "51", path)), fixed = TRUE)
  expect_error(morvanti_report(path, sibs = 2), cli_error(c("--sibs", "2", path)), fixed = TRUE)
  expect_error(morvanti_report(path, seed = -1), cli_error(c("--seed", "-1", path)), fixed = TRUE)
  expect_error(morvanti_report(path, mismatches = "a"), "--mismatches: Value a not in range 0 to 5", fixed = TRUE)
  expect_error(morvanti_report(path, permutation = 3), "unknown option: permutation")
})

test_that("unreadable files stop with the command line's message", {
  missing <- file.path(tempdir(), "no-such-file.csv")
  expect_error(morvanti_report(missing), cli_error(missing), fixed = TRUE)
  expect_error(morvanti_read(missing), cli_error(missing), fixed = TRUE)
  pedigree <- tempfile(fileext = ".csv")
  writeLines(c("a,b", "1,2"), pedigree)
  expect_error(morvanti_report(example_file(), pedigree = pedigree),
               cli_error(c("-p", pedigree, example_file())), fixed = TRUE)
})

test_that("data frames a data file cannot hold are errors", {
  frame <- morvanti_read(example_file())
  expect_error(morvanti_report(frame[, 1:5]), "two columns per locus")
  named <- frame
  named$name[3] <- "Lucortensia, white"
  expect_error(morvanti_report(named), "comma")
  sized <- frame
  sized[[3]] <- sized[[3]] + 0.5
  expect_error(morvanti_report(sized), "whole number")
  expect_error(morvanti_report(frame[0, ]), "no clone")
  expect_error(morvanti_report(42), "data file path, a data frame or a genind")
})

test_that("a genind without sizes as allele names is an error", {
  cats <- nancycats()
  renamed <- cats
  renamed@all.names[[1]] <- paste0("a", renamed@all.names[[1]])
  expect_error(morvanti_report(renamed), "not all whole numbers")
})
