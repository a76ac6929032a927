# The command line's tables, for the package's to be held against. The
# program is found through MORVANTI_REPORT (its path), else on the PATH; the
# tests that need it are skipped without it.
report_program <- function() {
  program <- Sys.getenv("MORVANTI_REPORT")
  if (program == "") program <- Sys.which("morvanti-report")
  if (program == "" || !file.exists(program)) skip("morvanti-report is not found (set MORVANTI_REPORT)")
  program
}

# Runs the program on a data file; its tables as character cells, NA for NA.
cli_tables <- function(data_path, args = character(0)) {
  folder <- tempfile("report")
  status <- system2(report_program(), c("-q", "-o", shQuote(folder), args, shQuote(data_path)),
                    stdout = FALSE, stderr = FALSE)
  if (status != 0) stop("morvanti-report failed on ", data_path)
  files <- list.files(folder, pattern = "\\.tsv$")
  tables <- lapply(file.path(folder, files), function(file) {
    read.delim(file, quote = "", comment.char = "", na.strings = "NA", colClasses = "character",
               check.names = FALSE)
  })
  names(tables) <- sub("\\.tsv$", "", files)
  unlink(folder, recursive = TRUE)
  tables
}

# The program's message for arguments that stop it, without its name.
cli_error <- function(args) {
  said <- suppressWarnings(system2(report_program(), args, stdout = FALSE, stderr = TRUE))
  sub("^morvanti-report: ", "", said[[1]])
}

# Every table and column of the package's result holds what the program
# wrote: the same numbers, flags and names, and NA where it wrote NA.
expect_same_tables <- function(result, expected) {
  expect_setequal(names(result), names(expected))
  for (table in names(expected)) {
    cells <- expected[[table]]
    frame <- result[[table]]
    expect_identical(names(frame), names(cells), label = table)
    expect_identical(nrow(frame), nrow(cells), label = table)
    for (column in names(cells)) {
      want <- cells[[column]]
      got <- frame[[column]]
      label <- paste0(table, "$", column)
      if (is.logical(got)) {
        expect_identical(got, as.logical(want), label = label)
      } else if (is.numeric(got)) {
        expect_identical(as.double(got), as.numeric(want), label = label)
      } else {
        expect_identical(got[!is.na(want)], want[!is.na(want)], label = label)
        expect_true(all(is.na(got[is.na(want)]) | got[is.na(want)] == "NA"), label = label)
      }
    }
  }
}

example_file <- function() system.file("extdata", "accessions.csv", package = "morvanti", mustWork = TRUE)

nancycats <- function() {
  skip_if_not_installed("adegenet")
  env <- new.env()
  utils::data("nancycats", package = "adegenet", envir = env)
  env$nancycats
}

# The data file of a data frame, as the package writes it for the reader.
write_data_file <- function(frame) {
  path <- tempfile("data", fileext = ".csv")
  writeLines(morvanti:::data_file_lines(frame), path)
  path
}

thread_count <- function() {
  status <- readLines("/proc/self/status")
  as.integer(sub("^Threads:\\s*", "", grep("^Threads:", status, value = TRUE)))
}

# The tables of a result without its attributes.
tables_of <- function(result) setNames(lapply(result, identity), names(result))
