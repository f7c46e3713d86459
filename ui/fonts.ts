// Every font the appearance settings offer, bundled with the program so
// nothing is fetched from the network.
import '@fontsource-variable/bricolage-grotesque';
import '@fontsource-variable/onest';
import '@fontsource-variable/manrope';
import '@fontsource-variable/space-grotesk';
import '@fontsource-variable/sora';
import '@fontsource-variable/red-hat-display';
import '@fontsource-variable/syne';
import '@fontsource-variable/outfit';
import '@fontsource-variable/plus-jakarta-sans';
import '@fontsource-variable/archivo/wdth.css';
import '@fontsource-variable/lexend';
import '@fontsource-variable/familjen-grotesk';
import '@fontsource-variable/gabarito';
import '@fontsource-variable/unbounded';
import '@fontsource/commit-mono/400.css';
import '@fontsource/commit-mono/600.css';
import '@fontsource-variable/jetbrains-mono';
import '@fontsource-variable/geist-mono';
