#import "PropertyList.h"

id CVPropertyListFromData(NSData *data)
{
    @try {
        return [NSPropertyListSerialization propertyListWithData:data
                                                         options:NSPropertyListImmutable
                                                          format:NULL
                                                           error:NULL];
    } @catch (NSException *exception) {
        return nil;
    }
}
