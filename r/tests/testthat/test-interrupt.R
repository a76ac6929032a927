test_that("an interrupt stops a long run soon, and no thread of it is left", {
  skip_on_os("windows")
  skip_if_not(file.exists("/proc/self/status"))
  pid_file <- tempfile()
  out_file <- tempfile()
  script <- tempfile(fileext = ".R")
  writeLines(c(
    "library(morvanti)",
    "threads <- function() grep('^Threads:', readLines('/proc/self/status'), value = TRUE)",
    sprintf("path <- '%s'", example_file()),
    "before <- threads()",
    # Each file is written whole under another name, then renamed.
    sprintf("writeLines(as.character(Sys.getpid()), '%s.part'); file.rename('%s.part', '%s')",
            pid_file, pid_file, pid_file),
    "start <- Sys.time()",
    "got <- tryCatch(morvanti_report(path, simulations = 10000000, threads = 4),",
    "                interrupt = function(condition) 'interrupted')",
    "seconds <- as.numeric(Sys.time() - start, units = 'secs')",
    "said <- c(if (is.character(got)) got else 'finished', before, threads(), seconds)",
    sprintf("writeLines(said, '%s.part'); file.rename('%s.part', '%s')", out_file, out_file, out_file)
  ), script)
  system2(file.path(R.home("bin"), "Rscript"), c("--vanilla", shQuote(script)), wait = FALSE,
          stdout = FALSE, stderr = FALSE)
  waited <- 0
  while (!file.exists(pid_file) && waited < 60) { Sys.sleep(0.1); waited <- waited + 0.1 }
  Sys.sleep(1.5)
  tools::pskill(as.integer(readLines(pid_file)), tools::SIGINT)
  waited <- 0
  while (!file.exists(out_file) && waited < 60) { Sys.sleep(0.1); waited <- waited + 0.1 }
  said <- readLines(out_file)
  expect_identical(said[1], "interrupted")
  expect_identical(said[3], said[2])
  expect_lt(as.numeric(said[4]), 20)
})
