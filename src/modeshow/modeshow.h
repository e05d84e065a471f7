/* The mode test: tries a configuration file on a free virtual terminal
 * through the display module it names. */
#ifndef DPY_MODESHOW_H
#define DPY_MODESHOW_H

#ifdef __cplusplus
extern "C" {
#endif

/* How one test runs. */
struct ModeTestOptions {
    /* Non-zero: the test asks on its screen whether to keep the mode; the
     * hold then lasts up to confirm_seconds and ends at once on Y or
     * Return.  0: the plain hold of hold_seconds. */
    int confirm;
    int hold_seconds;    /* 5 */
    int confirm_seconds; /* 15 */
};

/* What one test came to. */
struct ModeTestOutcome {
    /* 1 after a complete test; 0 when the terminal or the file could not be
     * opened, the module's initialisation failed or the module could not
     * end its screen (its end_screen failed); -1 when the file holds no
     * complete screen block or the module could not be loaded.  Some
     * failures end the program (see the messages). */
    int status;
    /* 1 when the test ran to its end and, if asked, the user confirmed. */
    int confirmed;
    /* Seconds spent drawing (initialisation of the module up to the hold);
     * 0 when the test did not get that far.  init_seconds of them went to
     * the module's initialisation (setting the mode, making the frame). */
    double draw_seconds;
    double init_seconds;
};

/* The options of a plain test: no question, a hold of 5 seconds. */
struct ModeTestOptions modeshow_default_options(void);

/* options must not be null (modeshow_default_options for a plain test). */
struct ModeTestOutcome run_mode_test(const char *configfile, const struct ModeTestOptions *options);

/* The limit of one whole test in seconds, from the start of the module's
 * initialisation to the end of the drawing (the hold is not counted); when
 * it passes, the console is restored and the program ends with status 255.
 * 60 unless set here (values below 1 change nothing); the environment
 * variable MODESHOW_TIME_LIMIT, when it holds whole seconds above 0, takes
 * precedence.  modeshow_time_limit gives the limit the next test will use. */
void modeshow_set_time_limit(int seconds);
int modeshow_time_limit(void);

#ifdef __cplusplus
}
#endif

#endif
