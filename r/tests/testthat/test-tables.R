test_that("the tables of the example equal the command line's", {
  expected <- cli_tables(example_file())
  expect_same_tables(morvanti_report(example_file()), expected)
})

test_that("options reach the analysis as on the command line", {
  args <- c("-k", "2", "-m", "4", "-e", "0.05", "--permutations", "0", "--simulations", "500", "--seed", "7")
  expected <- cli_tables(example_file(), args)
  result <- morvanti_report(example_file(), mismatches = 2, min_loci = 4, error_rate = 0.05, permutations = 0,
                            simulations = 500, seed = 7, threads = 3)
  expect_same_tables(result, expected)
  expect_identical(attr(result, "mismatches"), 2L)
  expect_identical(attr(result, "min_loci"), 4L)
})

test_that("recorded pedigrees give the claims of the command line", {
  pedigree <- tempfile(fileext = ".csv")
  writeLines(c("offspring,parent1,parent2", "Lucortensia,Lucente,Ortensia", "Dorina,Nobody,", "Cendrine,101,102"),
             pedigree)
  expected <- cli_tables(example_file(), c("-p", pedigree))
  from_file <- morvanti_report(example_file(), pedigree = pedigree)
  expect_same_tables(from_file, expected)
  claims <- read.csv(pedigree, colClasses = "character")
  expect_identical(morvanti_report(example_file(), pedigree = claims)$claims, from_file$claims)
  expect_identical(nrow(from_file$claims), 3L)
})

test_that("the tables of nancycats equal the command line's", {
  cats <- nancycats()
  path <- write_data_file(morvanti:::genind_frame(cats))
  expect_same_tables(morvanti_report(cats, threads = 4), cli_tables(path))
})

test_that("names are text, flags logical, positions whole numbers, figures attributes", {
  result <- morvanti_report(example_file())
  expect_type(result$pairs$first_name, "character")
  expect_type(result$pairs$synonyms_in_morvanti, "logical")
  expect_type(result$trios$fdr_bound, "logical")
  expect_type(result$duos$first_position, "integer")
  expect_type(result$duos$lod, "double")
  expect_type(result$claims$verdict, "character")
  expect_identical(nrow(result$claims), 0L)
  expect_identical(attr(result, "clones"), nrow(morvanti_read(example_file())))
  expect_identical(attr(result, "list_counts")$trios$listed, as.double(nrow(result$trios)))
  expect_match(attr(result, "summary")[1], "^Read 40 clones with 10 loci")
})
