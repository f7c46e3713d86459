/** A diff of a TypeScript file with the cases worth looking at: word changes, uneven runs, a comment over lines. */
export const SAMPLE_DIFF = `diff --git a/ui/shell/tabs.ts b/ui/shell/tabs.ts
index 3b18e2c..9f04d1a 100644
--- a/ui/shell/tabs.ts
+++ b/ui/shell/tabs.ts
@@ -12,18 +12,16 @@ import { invoke } from './command-client';
 export interface RepoTab {
   path: string;
   name: string;
-  selectedHash: string | null;
+  selectedHash: string | undefined;
   view: 'history' | 'changes';
 }
 
-const MAX_TABS = 12;
-const STORAGE_KEY = 'tarn.tabs';
-const RESTORE_DELAY_MS = 250;
+const MAX_TABS = 16;
 
 /**
- * Restores the tabs of the last session.
- * Missing folders are dropped.
+ * Restores the tabs of the last session, in their order.
+ * Missing folders are dropped; the first tab is selected.
  */
 export async function restoreTabs(saved: string): Promise<RepoTab[]> {
   const tabs = JSON.parse(saved) as RepoTab[];
@@ -40,7 +38,9 @@ export async function restoreTabs(saved: string): Promise<RepoTab[]> {
   for (const tab of tabs) {
-    if (await exists(tab.path)) kept.push(tab);
+    if (kept.length >= MAX_TABS) break;
+    const info = await invoke<{ head: string }>('open_repo', { path: tab.path });
+    kept.push({ ...tab, name: info.head });
   }
-  return kept;
+  return kept.filter((tab) => /^[\\w.-]+$/.test(tab.name));
 }
\\ No newline at end of file
`;

function canvasBase64(width: number, height: number, draw: (g: CanvasRenderingContext2D) => void): string {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  draw(canvas.getContext('2d')!);
  return canvas.toDataURL('image/png').split(',')[1];
}

function landscape(width: number, sunX: number, withTree: boolean): string {
  return canvasBase64(width, 200, (g) => {
    const sky = g.createLinearGradient(0, 0, 0, 200);
    sky.addColorStop(0, '#2a3f7a');
    sky.addColorStop(1, '#e6a96b');
    g.fillStyle = sky;
    g.fillRect(0, 0, width, 200);
    g.fillStyle = '#ffd56a';
    g.beginPath();
    g.arc(sunX, 80, 26, 0, Math.PI * 2);
    g.fill();
    g.fillStyle = '#2d3b35';
    g.beginPath();
    g.moveTo(0, 200);
    g.lineTo(90, 110);
    g.lineTo(160, 160);
    g.lineTo(240, 95);
    g.lineTo(width, 170);
    g.lineTo(width, 200);
    g.fill();
    if (withTree) {
      g.fillStyle = '#5b3a24';
      g.fillRect(width - 70, 140, 8, 40);
      g.fillStyle = '#3f8f55';
      g.beginPath();
      g.arc(width - 66, 130, 22, 0, Math.PI * 2);
      g.fill();
    }
  });
}

function icon(fill: string, accent: string): string {
  return canvasBase64(16, 16, (g) => {
    g.fillStyle = fill;
    g.fillRect(2, 2, 12, 12);
    g.fillStyle = accent;
    g.fillRect(5, 5, 6, 6);
    g.fillRect(0, 7, 2, 2);
  });
}

export function sampleImages() {
  return {
    before: landscape(320, 90, false),
    after: landscape(360, 250, true),
    iconBefore: icon('#6ab3fd', '#1b2a44'),
    iconAfter: icon('#4ed589', '#fd6178'),
  };
}
