#import <Foundation/Foundation.h>

// The property list in data; nil when data holds none. GNUstep raises for some malformed lists
// (a list that contains itself, one cut short) where it should return nil.
id CVPropertyListFromData(NSData *data);
