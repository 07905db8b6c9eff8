// The one call of the dispatch library that the helper uses.
#ifndef CORVANE_DISPATCH_H
#define CORVANE_DISPATCH_H

typedef long dispatch_once_t;
typedef void (^dispatch_block_t)(void);

// Runs block exactly once for a predicate that starts at 0, however many threads call at once;
// every caller returns after block has finished.
void dispatch_once(dispatch_once_t *predicate, dispatch_block_t block);

#endif
